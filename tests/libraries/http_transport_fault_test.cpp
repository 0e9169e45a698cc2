// What a device or a network may do wrong, and what the caller and the client then learn.
#include <chrono>
#include <ostream>

#include "tests/libraries/HttpTransportFixture.h"
#include "tests/support/RawServer.h"

namespace wncom::test {
namespace {

struct FaultCase {
    const char* name;
    const char* fault;
    const char* failure;
    friend void PrintTo(const FaultCase& one, std::ostream* out) { *out << one.fault; }
};

class HttpTransportFaultTest : public HttpTransportTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(HttpTransportFaultTest, SubmissionFailsAndTellsWhy) {
    SetNumber("calltimeout", 300);
    SetNumber("answerlimit", 64);
    const DeviceProcess device({"--fault", GetParam().fault});
    const Object object = MakeInSession(device.Address());

    const std::string failure = FailureOf([&] { object->SubmitJob(kTicket, 1); });
    EXPECT_TRUE(Contains(failure, "POST " + device.Address() + "/jobs: "));
    EXPECT_TRUE(Contains(failure, GetParam().failure));
    EXPECT_EQ(ReasonLeft(), failure);

    FailureOf([&] { object->SubmitJob(kTicket, 1); });
    EXPECT_FALSE(object->StartSession().empty()) << "the object goes on";
    EXPECT_EQ(ReasonLeft(), "none") << "the old reason is gone";
}

INSTANTIATE_TEST_SUITE_P(Faults, HttpTransportFaultTest,
                         testing::Values(FaultCase{"Status", "submit:status=500", "status 500, a fault on request"},
                                         FaultCase{"Redirect", "submit:status=302", "status 302"},
                                         FaultCase{"ClosedConnection", "submit:close", "Empty reply from server"},
                                         FaultCase{"Silence", "submit:hang=30", "timed out after"},
                                         FaultCase{"CutOffAnswer", "submit:cut=100", "1 bytes remaining"},
                                         FaultCase{"HugeAnswer", "submit:size=65537", "longer than 64 KB"},
                                         FaultCase{"WrongType", "submit:type=text/html",
                                                   "of type text/html instead of application/xml"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(HttpTransportTest, AnswerAsLongAsTheLimitIsTaken) {
    SetNumber("answerlimit", 64);
    const DeviceProcess device({"--fault", "submit:size=65536"});
    EXPECT_EQ(MakeInSession(device.Address())->SubmitJob(kTicket, 1).length(), 65536u);
}

TEST_F(HttpTransportTest, SettingsOutOfReasonLeaveTheDefaults) {
    const LogCapture log(2);
    SetNumber("calltimeout", 0);
    SetNumber("answerlimit", 0xFFFFFFFF);
    Set("connecttimeout", REG_SZ, "5", 2);
    const DeviceProcess device;
    EXPECT_FALSE(Make(device.Address())->StartSession().empty());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 HttpTransport: the registry value \"connecttimeout\" is invalid, using 5000",
                               "2 HttpTransport: the registry value \"calltimeout\" is invalid, using 60000",
                               "2 HttpTransport: the registry value \"answerlimit\" is invalid, using 262144"}));
}

TEST_F(HttpTransportTest, SessionThatIsNoIdIsRefused) {
    const std::string file = HomePath() + "/body";
    WriteWholeFile(file, "id\r\nX: y");
    const DeviceProcess device({"--fault", "session:body=" + file});
    EXPECT_EQ(FailureOf([&] { Make(device.Address())->StartSession(); }), "the device gave an invalid session id");
}

TEST_F(HttpTransportTest, SessionOfTheWrongTypeIsRefused) {
    const DeviceProcess device({"--fault", "session:type=text/html"});
    EXPECT_TRUE(Contains(FailureOf([&] { Make(device.Address())->StartSession(); }), "instead of text/plain"));
}

TEST_F(HttpTransportTest, AnswerThatIsNoUtf8IsRefused) {
    const std::string file = HomePath() + "/body";
    WriteWholeFile(file, "<a>\xFF</a>");
    const DeviceProcess device({"--fault", "submit:body=" + file});
    const Object object = MakeInSession(device.Address());
    EXPECT_EQ(FailureOf([&] { object->SubmitJob(kTicket, 1); }), "the answer is not UTF-8");
}

TEST_F(HttpTransportTest, ByteOrderMarkBeforeAnAnswerIsDropped) {
    const std::string file = HomePath() + "/body";
    WriteWholeFile(file, "\xEF\xBB\xBF<a>\xC3\xA9</a>");
    const DeviceProcess device({"--fault", "submit:body=" + file});
    EXPECT_STREQ(MakeInSession(device.Address())->SubmitJob(kTicket, 1).c_str(), "<a>\xE9</a>");
}

TEST_F(HttpTransportTest, ServiceThatIsNotThereIsReported) {
    const DeviceProcess device;
    const std::pair<std::string, const char*> cases[] = {
        {"http://127.0.0.1:1", "POST http://127.0.0.1:1/sessions: Failed to connect"},
        {"http://press.invalid", "POST http://press.invalid/sessions: Could not resolve host"},
        {device.Address() + "/absent", "status 404, Nothing is served here"},
    };
    for (const auto& one : cases) {
        const std::string failure = FailureOf([&] { Make(one.first)->StartSession(); });
        EXPECT_TRUE(Contains(failure, one.second));
        EXPECT_EQ(ReasonLeft(), failure);
    }
}

TEST_F(HttpTransportTest, AddressThatCannotBeUsedIsReportedWithoutItsPassword) {
    EXPECT_TRUE(Contains(FailureOf([&] { Make("http://127.0.0.1/?a=b"); }), "has a query or a fragment"));
    FailureOf([&] { Make("http://user:secret@127.0.0.1:1"); });
    EXPECT_EQ(ReasonLeft(), "the address contains a user name or a password, which would appear in logs: remove it");
    const Object object = Make("http://127.0.0.1:1");
    EXPECT_THROW(object->Initialize("ftp://127.0.0.1/", {}), std::invalid_argument);
}

TEST_F(HttpTransportTest, AnswersOfAServerThatSpeaksSomethingElseAreRefused) {
    for (const char* answer : {"garbage\n", "\x16\x03\x01", "", "HTTP/1.1 abc\r\n\r\n", "HTTP/1.1 201 Created\r\n",
                               "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nContent-Length: -1\r\n\r\nabc",
                               "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\n"
                               "Transfer-Encoding: chunked\r\n\r\nZZ\r\nabc"}) {
        const RawServer server(answer);
        EXPECT_TRUE(Contains(FailureOf([&] { Make(server.Address())->StartSession(); }), "POST " + server.Address()))
            << answer;
    }
}

TEST_F(HttpTransportTest, EndlessAnswerWithoutALengthIsCutAtTheLimit) {
    SetNumber("answerlimit", 1);
    const RawServer server("HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\n\r\n" + std::string(4096, 'a'));
    EXPECT_TRUE(Contains(FailureOf([&] { Make(server.Address())->StartSession(); }), "longer than 1 KB"));
}

TEST_F(HttpTransportTest, TextOfADeviceStaysOnOneLineOfTheLogAndOfTheReason) {
    const LogCapture log(1);
    const std::string text = "first\nsecond\r" + std::string(185, 'a') + "\xC3\xA9\xC3\xA9";
    const RawServer server("HTTP/1.1 500 No\r\nContent-Type: text/plain\r\nContent-Length: " +
                           std::to_string(text.size()) + "\r\n\r\n" + text);
    EXPECT_TRUE(Contains(FailureOf([&] { Make(server.Address())->StartSession(); }), "status 500, first second a"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(ReasonLeft().ends_with("aaa\xC3\xA9"));
}

}  // namespace
}  // namespace wncom::test
