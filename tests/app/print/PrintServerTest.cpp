// The print window against a print server that does not answer or cannot be reached: the wait
// runs off the GUI thread, the window stays live and shows that it is sending, "Avbryt" ends the
// wait, and each failure names the server and the reason in the user's language.
#include "app/common/FreightLang.h"
#include "app/print/frmPrintDoc.h"
#include "app/settings/IniKeys.h"
#include "app/settings/SysVar.h"
#include "platform/gui/Printer.h"
#include "tests/app/print/CupsServer.h"
#include "tests/app/print/PrintTestEnv.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kQueue = "zvsilentq";

const auto* kCupsEnv =
    ::testing::AddGlobalTestEnvironment(new TCupsQueueEnvironment(kQueue, false));

// A print server that takes every connection on 127.0.0.1 and never says a word; with
// `listen` false, a port on which nothing listens (a server that is down).
class TSilentServer {
public:
    explicit TSilentServer(bool listen) {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        FPort = ntohs(addr.sin_port);
        if (!listen) { // the port stays reserved but refuses connections
            return;
        }
        ::listen(FSocket, 8);
        FThread = std::thread([this] {
            while (!FStop) {
                const int c = accept(FSocket, nullptr, nullptr);
                if (c < 0) break;
                FAccepted.push_back(c); // held open, never answered
                ++FCount;
            }
        });
    }
    ~TSilentServer() {
        FStop = true;
        shutdown(FSocket, SHUT_RDWR);
        if (FThread.joinable()) FThread.join();
        for (int c : FAccepted)
            close(c);
        close(FSocket);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }
    int Accepted() const { return FCount; }

private:
    int FSocket = -1;
    int FPort = 0;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<int> FCount{0};
    std::vector<int> FAccepted;
};

class PrintServerTest : public PrintWindowTest {
protected:
    void SetUp() override {
        PrintWindowTest::SetUp();
        const std::string failure = TCupsServer::Instance().Failure();
        if (!failure.empty()) GTEST_SKIP() << "no CUPS print server: " << failure;
        if (const char* s = getenv("CUPS_SERVER")) FServer = s;
        if (!ShowWaybill()) GTEST_SKIP() << "no waybill template";
        FillWaybill();
        ConnectDoc();
        // The queue is listed by the test's own server; the print calls go where the test says.
        FWindow->Prepare(FDoc->PageNames(), FDoc->UserName(), 0, true);
        auto* printer = Child<QComboBox>("cbDocPrinter");
        printer->setCurrentIndex(printer->findText(kQueue));
        ASSERT_GE(printer->currentIndex(), 0);
        Child<QCheckBox>("cbPrintLabels")->setChecked(false);
        CheckPages({true, false, false, false});
    }
    void TearDown() override {
        setenv("CUPS_SERVER", FServer.c_str(), 1);
        G_CurrLang = qflSVE;
        PrintWindowTest::TearDown();
    }
    // The calls of the print window go to `address` (the client library reads it afresh on
    // every worker thread).
    static void PointAt(const std::string& address) { setenv("CUPS_SERVER", address.c_str(), 1); }

    std::string FServer;
};

} // namespace

// The window is shown and clicked with the mouse while it waits: it repaints, shows the server
// it sends to, keeps only "Avbryt" enabled, and the click on "Avbryt" ends the wait without a
// message, a job or stored choices; afterwards the window is as it was.
TEST_F(PrintServerTest, AvbrytEndsTheWaitForASilentServerAndTheWindowStaysLive) {
    TSilentServer silent(true);
    PointAt(silent.Address());
    FWindow->show();
    auto* cancel = Child<QPushButton>("btnCancel");
    auto* ok = Child<QPushButton>("btnOk");
    auto* sending = Child<QLabel>("lblSending");
    int ticks = 0;
    std::string shown;
    bool okEnabled = true, cancelEnabled = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!sending->isVisible()) return;
        ++ticks;
        const QPixmap shot = FWindow->grab(); // paints while the server is silent
        if (ticks == 5) {
            QByteArray png;
            QBuffer buffer(&png);
            shot.save(&buffer, "PNG");
            KeepForViewing(png.toStdString(), "print-sending.png");
            shown = sending->text().toStdString();
            okEnabled = ok->isEnabled();
            cancelEnabled = cancel->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton); // disabled: nothing happens
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    probe.start(30);
    EXPECT_FALSE(FWindow->OkClose());
    probe.stop();
    EXPECT_GE(ticks, 5); // the wait lasted until Avbryt was clicked on the fifth look
    EXPECT_EQ(shown, "Skickar till skrivarservern " + silent.Address() + " …");
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(cancelEnabled);
    EXPECT_GE(silent.Accepted(), 1);
    EXPECT_TRUE(FMessages.empty()) << ::testing::PrintToString(FMessages);
    EXPECT_FALSE(sending->isVisible());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(Child<QComboBox>("cbDocPrinter")->isEnabled());
    EXPECT_TRUE(FWindow->isVisible()); // Avbryt ended the wait, not the window
    EXPECT_FALSE(std::filesystem::exists(ProgDataPath + PrintSettingsIni::File));
    EXPECT_FALSE(FDoc->ReadOnly()); // put back as before printing
}

// A server that stays silent past the wait, and one that is down: the message names the
// server and the reason in the chosen language, and the window stays open.
TEST_F(PrintServerTest, ASilentOrMissingServerIsNamedWithTheReasonInBothLanguages) {
    TSilentServer silent(true), down(false);
    FWindow->Printer().Server().SetTimeout(300);
    const struct {
        TQvFreightLang Lang;
        const TSilentServer* Server;
        std::string Expected;
    } cases[] = {
        {qflSVE, &silent,
         "Skrivarservern " + silent.Address() +
             " svarar inte. Kontrollera att den är igång och att datorn når den (eller välj en "
             "annan skrivarserver i datorns skrivarinställningar) och försök sedan igen."},
        {qflENG, &silent,
         "The print server " + silent.Address() +
             " does not answer. Check that it is running and that the computer reaches it (or "
             "choose another print server in the computer's printer settings), then try again."},
        {qflSVE, &down,
         "Skrivarservern " + down.Address() + " gick inte att nå: anslutningen nekades."},
        {qflENG, &down,
         "The print server " + down.Address() +
             " could not be reached: the connection was refused."},
    };
    for (const auto& c : cases) {
        G_CurrLang = c.Lang;
        PointAt(c.Server->Address());
        FMessages.clear();
        EXPECT_FALSE(FWindow->OkClose());
        EXPECT_EQ(FMessages, std::vector<std::string>{c.Expected});
    }
    EXPECT_FALSE(std::filesystem::exists(ProgDataPath + PrintSettingsIni::File));
}

// A queue the server does not have is named as such, never in Qt's English.
TEST_F(PrintServerTest, AQueueTheServerLacksIsNamedInSwedish) {
    ASSERT_EQ(system((std::string("lpadmin -x ") + kQueue).c_str()), 0);
    EXPECT_FALSE(FWindow->OkClose());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], std::string("Skrivaren ") + kQueue + " finns inte på skrivarservern " +
                                FServer + ".");
    TCupsServer::Instance().AddQueue(kQueue, CupsJobFile(kQueue));
}

// A server silent from the start: the window shows while the printers are asked for, says so,
// and answers Esc at once (the wait and the window end together, nothing is told). No Qt print
// object asks the server on the GUI thread meanwhile: the event loop keeps turning.
TEST_F(PrintServerTest, EscEndsTheWaitForASilentServerWhenTheWindowOpens) {
    TSilentServer silent(true);
    PointAt(silent.Address());
    FMessages.clear();
    auto* sending = Child<QLabel>("lblSending");
    std::string shown;
    int ticks = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        if (!sending->isVisible() || !shown.empty()) return;
        shown = sending->text().toStdString();
        QTest::keyClick(FWindow.get(), Qt::Key_Escape);
    });
    probe.start(30);
    EXPECT_FALSE(FWindow->Execute(FDoc->PageNames(), FDoc->UserName(), 0, true));
    probe.stop();
    EXPECT_EQ(shown, "Frågar skrivarservern " + silent.Address() + " …");
    EXPECT_GE(ticks, 1);
    EXPECT_GE(silent.Accepted(), 1);
    EXPECT_TRUE(FMessages.empty()) << ::testing::PrintToString(FMessages);
    EXPECT_FALSE(FWindow->isVisible());
}

// A server silent past the wait when the window opens: the window names the server and what to
// try, and OK says it again instead of advising to add a printer.
TEST_F(PrintServerTest, ASilentServerAtOpeningIsNamedAgainOnOk) {
    TSilentServer silent(true);
    PointAt(silent.Address());
    FWindow->Printer().Server().SetTimeout(300);
    FMessages.clear();
    FWindow->Prepare(FDoc->PageNames(), FDoc->UserName(), 0, true);
    EXPECT_EQ(Child<QComboBox>("cbDocPrinter")->count(), 0);
    EXPECT_FALSE(FWindow->OkClose());
    // "Inställningar..." asks the server before Qt's page set-up is made.
    QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 3u);
    EXPECT_EQ(FMessages[0].rfind("Skrivarservern " + silent.Address() + " svarar inte.", 0), 0u)
        << FMessages[0];
    EXPECT_EQ(FMessages[1], FMessages[0]);
    EXPECT_EQ(FMessages[2], FMessages[0]);
}
