// The HTTP client against servers that misbehave: what counts as an answer, and that nothing is ever sent twice.
#include "rawserver.h"
#include "tests/support/golden.h"
#include "tests/support/logfile.h"
#include "tests/support/test.h"

#include <net/linkstate.h>
#include <net/restclient.h>

#include <dlfcn.h>
#include <log4qt/logmanager.h>
#include <malloc.h>
#include <netdb.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>

#include <semaphore>
#include <string_view>

namespace {

constexpr auto get = QNetworkAccessManager::GetOperation;
constexpr auto post = QNetworkAccessManager::PostOperation;

const QJsonDocument order(QJsonObject{{u"basket"_s, u"b-1"_s}});

std::binary_semaphore slowNameServer{0};

http::Response exchange(QNetworkAccessManager::Operation op, const QUrl &url, const QJsonDocument &payload = order,
                        const QHash<QString, QString> &headers = {}, int timeout = 10'000)
{
    RestClient client;
    client.setTimeout(timeout);
    client.request(op, url, payload, headers);
    return client.response();
}

int kibibytes(const char *name)
{
    const QByteArray status = readFile(u"/proc/self/status"_s);
    return status.mid(status.indexOf(name) + 6).trimmed().split(' ').first().toInt();
}

} // namespace

// Replaces the system's: "unknown.test" does not exist, and the answer for "slow.test" is held back by the test.
extern "C" Q_DECL_EXPORT int getaddrinfo(const char *name, const char *service, const addrinfo *hints,
                                         addrinfo **result)
{
    const std::string_view host = name ? name : "";
    if (host == "slow.test") {
        EXPECT_TRUE(slowNameServer.try_acquire_for(std::chrono::seconds(30))) << "the client waits for the name server";
    }
    if (host.ends_with(".test"))
        return EAI_NONAME;
    static const auto next = reinterpret_cast<decltype(&getaddrinfo)>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(name, service, hints, result);
}

TEST(RestClient, TellsTheServicesWordFromEverythingElseWithinItsMemory)
{
    using Error = QNetworkReply;
    using End = RawServer::End;
    constexpr qsizetype cap = 2'097'152;
    const QByteArray start = "HTTP/1.1 200 OK\r\n";
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray chunked = start + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n";
    const auto sized = [&start](const QByteArray &length, const QByteArray &body) {
        return start + "Content-Length: " + length + "\r\n\r\n" + body;
    };
    const auto json = [](qsizetype size) { return RawServer::answer("200 OK", "{}" + QByteArray(size - 2, ' ')); };
    const auto ok = [](const QByteArray &body, const QByteArray &headers = {}) {
        return RawServer::answer("200 OK", body, headers);
    };
    const auto array = [&ok](const QByteArray &element, qsizetype count) {
        return ok('[' + element.repeated(count) + "0]");
    };
    const QByteArray said = R"({"message":"said"})", accepted = R"({"success":true})";
    // How it is called, the answer, the status and the error that come of it.
    const std::tuple<const char *, QByteArray, int, QNetworkReply::NetworkError> cases[] = {
        {"json", json(2), 200, Error::NoError},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 204, Error::NoError},
        {"portal", ok("\n<!DOCTYPE HTML><title>Wi-Fi"), 0, Error::UnknownContentError},
        {"xml", ok("<?xml version=\"1.0\"?><error/>"), 0, Error::UnknownContentError},
        {"portal by its type", ok("Welcome", "Content-Type: Text/HTML\r\n"), 0, Error::UnknownContentError},
        {"compressed", ok("\x1F\x8B\x08\x04"), 0, Error::UnknownContentError},
        {"redirect", RawServer::answer("300 Choices", said, "Location: /x\r\n"), 0, Error::ProtocolFailure},
        {"redirect by the service", RawServer::answer("302 Found", accepted), 302, Error::NoError},
        {"accepted in spite of its status", RawServer::answer("403 Forbidden", accepted), 403, Error::NoError},
        {"cut body", json(99).chopped(9), 0, Error::RemoteHostClosedError},
        {"cut headers", "HTTP/1.1 200 OK\r\nContent-Le", 0, Error::RemoteHostClosedError},
        {"cut after an interim answer", interim + start + "A: b\r\n", 0, Error::RemoteHostClosedError},
        {"cut before the body", start + "Content-Type: x\r\n\r\n", 0, Error::RemoteHostClosedError},
        {"no body to come", start + "\r\n", 200, Error::NoError},
        {"cut chunks", chunked, 0, Error::RemoteHostClosedError},
        {"wrong chunk", chunked + "zz\r\n", 0, Error::RemoteHostClosedError},
        {"reset before the answer", "", 0, Error::RemoteHostClosedError},
        {"reset amid the headers", "HTTP/1.1 200 OK\r\nContent-Le", 0, Error::RemoteHostClosedError},
        {"reset amid the body", json(99).chopped(9), 0, Error::RemoteHostClosedError},
        {"length too small", sized("2", "{} and more"), 200, Error::NoError},
        {"negative length", sized("-2", "{}"), 0, Error::ProtocolFailure},
        {"at the cap", json(cap), 200, Error::NoError},
        {"over the cap", json(cap + 1), 0, Error::UnknownContentError},
        {"over the cap without a length", start + "\r\n" + QByteArray(cap + 1, ' '), 0, Error::UnknownContentError},
        {"flood of trailers", chunked + "0\r\n" + QByteArray("A: b\r\n").repeated(5'000'000), 0,
         Error::UnknownContentError},
        {"flood of interim answers", interim.repeated(5'000) + json(2), 0, Error::UnknownContentError},
        {"flood of headers", ok("{}", QByteArray("A: b\r\n").repeated(5'000'000)), 0, Error::UnknownContentError},
        {"no answer", "", 0, Error::RemoteHostClosedError},
        {"not http", "220 mail.example.com ESMTP\r\n", 0, Error::ProtocolFailure},
        {"bad utf-8", ok("{\"a\":\"\xFF\"}"), 0, Error::UnknownContentError},
        {"nul", ok(QByteArray("{\0}", 3)), 0, Error::UnknownContentError},
        {"byte order mark", ok("\xEF\xBB\xBF{}"), 200, Error::NoError},
        {"brackets in a text", ok("[\"\\\"" + QByteArray(100'000, '[') + "\"]"), 200, Error::NoError},
        {"5,000 lines", array(R"({"a":{"b":1,"c":"2","d":3},"e":4},)", 5'000), 200, Error::NoError},
        {"64 levels", ok(QByteArray(64, '[') + QByteArray(64, ']')), 200, Error::NoError},
        {"65 levels", ok(R"(["\n",)" + QByteArray(64, '[') + QByteArray(65, ']')), 0, Error::UnknownContentError},
        {"nested", ok(QByteArray(cap, '[')), 0, Error::UnknownContentError},
        {"as many values as allowed", array("1234567,", 200'000), 200, Error::NoError},
        {"too many values", array(R"("a",)", 200'001), 0, Error::UnknownContentError},
        {"as many containers as allowed", array("{},", 39'999), 200, Error::NoError},
        {"as many objects as allowed", array(R"({"a":{"b":"й"}},)", 19'999), 200, Error::NoError},
        {"one text", array('"' + QByteArray("й").repeated(cap / 2 - 9) + "\",", 1), 200, Error::NoError},
    };
    EXPECT_TRUE(LinkState().state().isReachable) << "nothing is known yet";
    const auto outcome = [&said](const char *label, const QByteArray &answer) {
        SCOPED_TRACE(label);
        const RawServer server(answer, std::string_view(label).starts_with("reset") ? End::Reset : End::HungUp);
        ::malloc_trim(0);
        writeFile(u"/proc/self/clear_refs"_s, "5"); // the peak
        const int before = kibibytes("VmRSS:");
        const http::Response response = exchange(post, server.url(u"/order"_s));
        const int taken = kibibytes("VmHWM:") - before;
        RecordProperty(label, taken);
#if !defined __SANITIZE_ADDRESS__ && !defined __SANITIZE_THREAD__ // which need memory themselves
        EXPECT_LT(taken, 32 * 1024);
#endif
        EXPECT_FALSE(response.errorText().isEmpty());
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_EQ(response.json().object().contains("message"_L1), answer.endsWith(said));
        const LinkState::State link = Singleton<LinkState>::instance()->state();
        EXPECT_TRUE(link.since.isValid() && link.isReachable == (response.networkError() == Error::NoError));
        return std::pair(response.status(), response.networkError());
    };
    for (const auto &[label, answer, status, error] : cases)
        EXPECT_EQ(outcome(label, answer), std::pair(status, error)) << label;
    expectCases(u"host/net/answers.txt"_s, [&outcome](const QByteArray &in) {
        const qsizetype end = (in + ' ').indexOf(' ', 4); // Of the status: three digits and a word.
        const auto [status, error] = outcome(in.constData(), RawServer::answer(in.left(end), in.mid(end).trimmed()));
        return QString::number(status) + u' ' + QVariant::fromValue(error).toString();
    });
}

TEST(RestClient, FailsWhereNobodyAnswers)
{
    const QUrl gone = RawServer("").url(u"/"_s);
    RawServer silent([](int, int) { return true; });
    RawServer trickling([](int client, int) {
        RawServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 99999\r\n\r\n");
        while (RawServer::send(client, " "))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
    });
    QUrl stalledHandshake = silent.url(u"/"_s);
    stalledHandshake.setScheme(u"https"_s);
    const std::pair<QUrl, QNetworkReply::NetworkError> cases[] = {
        {gone, QNetworkReply::ConnectionRefusedError},
        {silent.url(u"/"_s), QNetworkReply::TimeoutError},
        {stalledHandshake, QNetworkReply::TimeoutError},
        {trickling.url(u"/"_s), QNetworkReply::TimeoutError},
        {QUrl(u"https://unknown.test/"_s), QNetworkReply::HostNotFoundError},
        {QUrl(u"https://slow.test/"_s), QNetworkReply::TimeoutError},
        {QUrl(u"ftp://127.0.0.1/"_s), QNetworkReply::ProtocolUnknownError},
        {QUrl(u"http://127.0.0.1:99999/"_s), QNetworkReply::ProtocolUnknownError},
        {QUrl(), QNetworkReply::ProtocolUnknownError},
    };
    for (const auto &[url, error] : cases) {
        const http::Response response = exchange(get, url, {}, {}, 300);
        EXPECT_EQ(response.networkError(), error) << url.toString().toStdString();
        EXPECT_EQ(response.status(), 0);
        EXPECT_EQ(response.errorText().ru().contains(u"Kvo:host"_s), error == QNetworkReply::ProtocolUnknownError);
        EXPECT_FALSE(response.errorText().isEmpty());
    }
    slowNameServer.release();
}

TEST(RestClient, SendsTheRequestAsItWasGiven)
{
    qputenv("http_proxy", "http://127.0.0.1:9");
    const auto cleanUp = qScopeGuard([] { qunsetenv("http_proxy"); });
    RawServer server(RawServer::answer("200 OK", "{}"));
    const QString path = u"/api/../a%20b?phone=%2B79001234567&x=%D0%B9"_s;
    exchange(get, server.url(path), order, {{u"Authorization"_s, u"Basic Og=="_s}, {u"X-Empty"_s, {}}});
    const QJsonDocument big(QJsonObject{{u"x"_s, QString(2'000'000, u'й')}});
    exchange(post, server.url(u"/big"_s), big, {{u"Content-Type"_s, u"application/json"_s}});

    exchange(QNetworkAccessManager::PutOperation, server.url(u"/put"_s));
    EXPECT_EQ(exchange(get, server.url(u"/"_s), {}, {{u"A"_s, u"b\r\nHost: c"_s}}).networkError(),
              QNetworkReply::ProtocolInvalidOperationError);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[2].startsWith("PUT /put ") && !requests[2].contains("Content-Type"));
    EXPECT_TRUE(requests[0].startsWith("GET " + path.toLatin1() + " HTTP/1.1\r\n"));
    for (const char *line :
         {"Authorization: Basic Og==", "X-Empty:", "Accept: application/json", "User-Agent: Kvo/" KVO_VERSION})
        EXPECT_TRUE(requests[0].contains(QByteArray("\r\n") + line + "\r\n")) << line;
    EXPECT_TRUE(requests[0].endsWith("\r\n\r\n"));
    EXPECT_TRUE(requests[1].contains("\r\nContent-Type: application/json\r\n"));
    EXPECT_FALSE(requests[1].contains("Expect"));
    EXPECT_TRUE(requests[1].endsWith("\r\n\r\n" + big.toJson(QJsonDocument::Compact)));
    EXPECT_EQ(server.connections(), 1) << "one connection serves several clients";
}

// The server answers, keeps the connection, reads the second request and ends it: it may have done the work.
TEST(RestClient, RepeatsOnlyWhatAsksOnAConnectionThatDies)
{
    for (const auto &[op, isReset] : {std::pair(get, false), {post, false}, {get, true}, {post, true}}) {
        RawServer server([isReset = isReset](int client, int number) {
            if (number != 2)
                return RawServer::send(client, RawServer::answer("200 OK", "{}"));
            return isReset && RawServer::reset(client);
        });
        EXPECT_EQ(exchange(op, server.url(u"/first"_s)).networkError(), QNetworkReply::NoError);
        const auto second = exchange(op, server.url(u"/second"_s)).networkError();
        EXPECT_EQ(second, op == get ? QNetworkReply::NoError : QNetworkReply::RemoteHostClosedError);
        EXPECT_EQ(exchange(op, server.url(u"/third"_s)).networkError(), QNetworkReply::NoError);
        EXPECT_EQ(server.requests().size(), op == get ? 4 : 3);
    }
}

TEST(RestClient, TakesNoAnswerThatCameUnasked)
{
    std::binary_semaphore unasked{0};
    RawServer server([&unasked](int client, int number) {
        bool isSent = RawServer::send(client, RawServer::answer("200 OK", "{}"));
        if (number == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // so that it is no part of the first one
            isSent = RawServer::send(client, RawServer::answer("200 OK", R"({"message":"x"})"));
            unasked.release();
        }
        return isSent;
    });
    exchange(post, server.url(u"/first"_s));
    unasked.acquire();
    EXPECT_EQ(exchange(post, server.url(u"/second"_s)).json(), QJsonDocument(QJsonObject()));
    EXPECT_EQ(server.connections(), 2);
}

TEST(RestClient, LogsWhatFailedAndNoSecrets)
{
    LogFile log;
    RawServer server([](int client, int number) {
        const bool good = number == 1;
        return RawServer::send(client, RawServer::answer(good ? "200 OK" : "404 No", R"({"result":"secret-body"})"));
    });
    RawServer outOfRange(RawServer::answer("200 OK", R"({"a":1e999})"));
    QUrl withPassword = server.url(u"/login"_s);
    withPassword.setUserInfo(u"secret-user:secret-password"_s);
    RestClient client;
    client.setLogger(Log4Qt::LogManager::logger(u"kvo"_s));
    for (const QUrl &url : {server.url(u"/card?phone=secret-query"_s), withPassword, outOfRange.url(u"/"_s),
                            QUrl(u"http://secret-user:secret-password@unknown.test/?q=secret-query"_s),
                            QUrl(u"http://secret-user:secret-password@unknown.test:99999/"_s)}) {
        client.request(post, url, order, {{u"Authorization"_s, u"secret-header"_s}});
        EXPECT_FALSE(client.response().errorText().ru().contains(u"secret"_s));
    }
    const QString lines = log.take();
    EXPECT_EQ(lines.count(u" DEBUG kvo - POST 127.0.0.1:"_s), 1);
    EXPECT_EQ(lines.count(u" WARN kvo - POST 127.0.0.1:"_s), 1);
    EXPECT_EQ(lines.count(u" ERROR kvo - POST unknown.test/"_s), 2);
    EXPECT_TRUE(lines.contains(QRegularExpression(u"число вне допустимого диапазона, позиция \\d"_s)));
    EXPECT_FALSE(lines.contains(u"secret"_s));
}
