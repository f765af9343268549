/*
 * Sends JsonRequest routines through a real HTTP client to a loopback server and checks the
 * record, error and parseError they leave behind. AnswerWith sets the reply, Finish steps frames
 * until the routine ends, and the server's handlers gather the request in received before writing
 * answer. The server runs on the test's own event loop, so it replies only while a test is
 * waiting.
 */
#include "engine/net/json_request.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "engine/net/qt_http_client.h"
#include "game_test.h"
#include "support/headless.h"

namespace kestrun {
namespace {

struct Greeting {
    QString word;
};
BOOST_DESCRIBE_STRUCT(Greeting, (), (word))

/// The real client against a loopback server that answers with whatever the test scripts.
class JsonRequests : public GameTest {
protected:
    JsonRequests() {
        app.Provide<HttpClient>(std::make_shared<QtHttpClient>());
        server.listen(QHostAddress::LocalHost);
        // The system picks the port during listen, so the address can be built only after it.
        url = QString("http://127.0.0.1:%1/hello").arg(server.serverPort());
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = peer = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                received += socket->readAll();
                // A request may arrive in pieces, so it is answered only once complete: a GET ends
                // with the blank line, a POST with the closing brace of its JSON.
                if (received.endsWith(received.startsWith("GET") ? "\r\n\r\n" : "}")) socket->write(answer);
            });
        });
    }

    void AnswerWith(const QByteArray& status, const QByteArray& body) {
        received.clear();
        // The cookie is offered with each of these replies so that a later request can show it was
        // not kept.
        answer = "HTTP/1.1 " + status + "\r\nConnection: close\r\nSet-Cookie: id=1\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    JsonRequest<Greeting> Finish(JsonRequest<Greeting> request) {
        const RoutineHandle waiting = owner.StartRoutine(request.Wait());
        EXPECT_TRUE(WaitFor([&] { return Step(), !waiting; }));
        // After a failed wait this stops the routine, which still uses the local request, before
        // that request is handed back.
        owner.Object().SetActive(!waiting);
        return request;
    }

    Routine Fetch() {
        JsonRequest<Greeting> request(url, 100);
        co_await request.Wait();
        ADD_FAILURE() << "A stopped routine went on";
    }

    Behaviour& owner = app.scenes.Create("Owner").Add<Behaviour>();
    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QString url;
    QByteArray answer;
    QByteArray received;
};

TEST_F(JsonRequests, SendAndReadRecordsWithoutCookies) {
    AnswerWith("200 OK", R"({"word":"gâu"})");
    EXPECT_EQ(Finish({url + "?q=" + EscapeUrl("a&b c"), 30}).record.value().word, "gâu");
    EXPECT_TRUE(received.startsWith("GET /hello?q=a%26b%20c "));

    AnswerWith("200 OK", "");
    const auto empty = Finish({url, Greeting{"sủa"}, 30});
    EXPECT_FALSE(empty.record);
    EXPECT_EQ(empty.error + empty.parseError, "");
    EXPECT_THAT(received.toStdString(),
                AllOf(testing::StartsWith("POST /hello "), testing::HasSubstr("Accept: application/json"),
                      testing::HasSubstr("Content-Type: application/json"), Not(testing::HasSubstr("Cookie")),
                      testing::EndsWith(R"({"word":"sủa"})")));
}

TEST_F(JsonRequests, BadRepliesGiveAnErrorAndNoRecord) {
    const QByteArray good = R"({"word":"hi"})";
    // Trailing spaces keep JSON valid, so the second row can fail only by its size, 13 bytes above
    // MaxReplyBytes.
    const struct {
        QByteArray status, body;
        QString error, parseError;
    } cases[] = {
        {"500 Oops", good, "HTTP 500", ""},
        {"200 OK", good + QByteArray(QtHttpClient::MaxReplyBytes, ' '), "Reply too large", ""},
        {"200 OK", R"({"word":[]})", "", "word: expected a string"},
        {"200 OK", QByteArray(100'000, '['), "", "too deep"},
    };
    for (const auto& expected : cases) {
        AnswerWith(expected.status, expected.body);
        const auto request = Finish({url, 30});
        EXPECT_FALSE(request.record);
        EXPECT_EQ(request.error, expected.error);
        EXPECT_EQ(request.parseError, expected.parseError);
    }
}

TEST_F(JsonRequests, AReplyThatTricklesForEverTimesOut) {
    // Without a length the reply lasts until the connection closes, and a byte every 50
    // milliseconds keeps it from falling idle, so only a limit on the whole request can end it.
    answer = "HTTP/1.1 200 OK\r\n\r\n{";
    QTimer trickle;
    trickle.callOnTimeout([this] {
        if (peer && !received.isEmpty()) peer->write(" ");
    });
    trickle.start(50);
    EXPECT_EQ(Finish({url, 1}).error, "Request timeout");
}

TEST_F(JsonRequests, NoServerOrNoHttpAddressFails) {
    server.close();
    for (const QString& address : {url, QString("qrc:/strings/en.json"), QString()}) {
        EXPECT_NE(Finish({address, 30}).error, "") << address.toStdString();
    }
}

TEST_F(JsonRequests, StoppingTheRoutineHangsUp) {
    // No answer is set here, so the server writes nothing and the request is still open when Stop
    // destroys the routine's frame and the request in it.
    RoutineHandle fetch = owner.StartRoutine(Fetch());
    ASSERT_TRUE(WaitFor([this] { return !received.isEmpty(); }));
    fetch.Stop();
    EXPECT_TRUE(WaitFor([this] { return Step(), peer->state() == QTcpSocket::UnconnectedState; }));
}

}  // namespace
}  // namespace kestrun
