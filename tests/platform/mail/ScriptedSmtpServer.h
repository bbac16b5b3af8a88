// A fake SMTP server of one connection on 127.0.0.1 for the mail tests: it greets with the
// script's "greeting" and answers each command by its first word from the script (the end of the
// mail's data is the word "."). A reply may also be
//   ""         nothing at all: the server stalls (an empty "greeting" makes a server that
//              accepts the connection and never speaks);
//   "~LINE"    LINE sent once a second, over and over, until the client leaves: a server that
//              answers, but too slowly ever to finish;
//   "!"        the connection hung up without a word.
// It keeps every line it received, and tells once the client has closed the connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace smtp_test {

class TScriptedServer {
public:
    explicit TScriptedServer(std::map<std::string, std::string> script)
        : FScript(std::move(script)) {
        FListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(FListen, 1);
        socklen_t len = sizeof a;
        getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TScriptedServer() {
        if (FThread.joinable()) FThread.join();
        close(FListen);
    }
    TScriptedServer(const TScriptedServer&) = delete;
    TScriptedServer& operator=(const TScriptedServer&) = delete;

    int Port() const { return FPort; }
    // The client's connection has been taken.
    bool Accepted() const { return FAccepted; }
    // The end of a mail's data (".") has come.
    bool DataEnded() const { return FDataEnded; }
    // The lines received, once the client closed (joins the server).
    const std::vector<std::string>& Received() {
        if (FThread.joinable()) FThread.join();
        return FLines;
    }
    // From the QUIT received to the connection's end (zero without a QUIT).
    std::chrono::duration<double> QuitWait() {
        Received();
        return FClosed - FQuit;
    }

private:
    void Serve() {
        pollfd p{FListen, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) return;
        const int c = accept(FListen, nullptr, nullptr);
        FAccepted = true;
        std::string trickle = Reply("greeting", "220 scripted ESMTP");
        Say(c, trickle);
        std::string buffer;
        bool inData = false;
        char chunk[4096];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            // A trickling reply goes on once a second while nothing comes; the client's end
            // (or 30 s of silence from it) ends the connection.
            const int ready = poll(&q, 1, !trickle.empty() && trickle[0] == '~' ? 1000 : 30000);
            if (ready == 0 && !trickle.empty() && trickle[0] == '~') {
                Say(c, trickle);
                continue;
            }
            if (ready <= 0) break;
            const ssize_t n = read(c, chunk, sizeof chunk);
            if (n <= 0) {
                if (FQuit != std::chrono::steady_clock::time_point())
                    FClosed = std::chrono::steady_clock::now();
                break;
            }
            buffer.append(chunk, std::size_t(n));
            for (std::size_t eol; (eol = buffer.find("\r\n")) != std::string::npos;) {
                const std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 2);
                if (inData && line != ".") continue;
                if (inData) FDataEnded = true;
                inData = false;
                FLines.push_back(line);
                const std::string word = line.substr(0, line.find(' '));
                if (word == "QUIT") FQuit = FClosed = std::chrono::steady_clock::now();
                trickle = Reply(word, "250 OK");
                if (trickle == "!") {
                    close(c);
                    return;
                }
                Say(c, trickle);
                if (word == "DATA" && trickle == "354 go ahead") inData = true;
            }
        }
        close(c);
    }
    std::string Reply(const std::string& word, const char* otherwise) const {
        auto it = FScript.find(word);
        return it != FScript.end() ? it->second : otherwise;
    }
    // Sends a reply line; nothing for an empty one, the line after its "~" for a trickling one.
    static void Say(int c, const std::string& text) {
        if (text.empty()) return;
        const std::string line = (text[0] == '~' ? text.substr(1) : text) + "\r\n";
        [[maybe_unused]] ssize_t n = write(c, line.data(), line.size());
    }

    std::map<std::string, std::string> FScript;
    int FListen = -1, FPort = 0;
    std::atomic<bool> FAccepted{false};
    std::atomic<bool> FDataEnded{false};
    std::vector<std::string> FLines;
    std::chrono::steady_clock::time_point FQuit, FClosed;
    std::thread FThread;
};

} // namespace smtp_test
