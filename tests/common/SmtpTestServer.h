// A real SMTP server for tests: tests/platform/mail/smtp_server.py (aiosmtpd under
// /usr/bin/python3) on 127.0.0.1 and a free port, in a temporary folder, stopped by its pid; and
// a test certificate authority with a server certificate for 127.0.0.1 made by openssl.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace smtp_test {

// A port on 127.0.0.1 where nothing listens (bound, then closed again).
inline int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder removed with its content when the object goes.
class TTempFolder {
public:
    explicit TTempFolder(const char* prefix = "zv-smtp") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

// Two certificate authorities ("ca.pem" signs "server.pem" for IP 127.0.0.1 only; "other-ca.pem"
// signs nothing the server shows), made once per instance.
class TTestCerts {
public:
    TTestCerts() {
        const std::string d = FDir.Path();
        const std::string quiet = " >/dev/null 2>&1";
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=ZvTestCA -keyout " + d +
            "/ca.key -out " + d + "/ca.pem" + quiet);
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=ZvOtherCA -keyout " + d +
            "/other.key -out " + d + "/other-ca.pem" + quiet);
        Run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d +
            "/server.key -out " + d + "/server.csr" + quiet);
        std::ofstream(d + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
        Run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
            "/ca.key -CAcreateserial -days 2 -extfile " + d + "/ext.cnf -out " + d + "/server.pem" +
            quiet);
    }
    std::string Ca() const { return FDir.File("ca.pem"); }
    std::string OtherCa() const { return FDir.File("other-ca.pem"); }
    std::string Cert() const { return FDir.File("server.pem"); }
    std::string Key() const { return FDir.File("server.key"); }

private:
    static void Run(const std::string& command) {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl failed: " + command);
    }
    TTempFolder FDir{"zv-certs"};
};

// One received mail, as the server wrote it.
struct TReceivedMail {
    std::string Folder;
    std::string File(const std::string& name) const { return ReadText(Folder + "/" + name); }
    std::string Envelope() const { return File("envelope.txt"); }
    std::string Headers() const { return File("headers.txt"); }
    std::string Body() const { return File("body.txt"); }
    std::string Parts() const { return File("parts.txt"); }
};

class TSmtpTestServer {
public:
    enum class TMode { Plain, Tls, StartTls };

    // Starts the server; throws when it does not come up. `user` empty: no login offered.
    // `delaySeconds` holds the answer to each mail's data that long.
    TSmtpTestServer(TMode mode, const TTestCerts* certs, const std::string& user = "",
                    const std::string& password = "", double delaySeconds = 0) {
        std::vector<std::string> args = {"/usr/bin/python3", Script(), FOut.Path(), "--mode",
                                         mode == TMode::Plain ? "plain"
                                         : mode == TMode::Tls ? "tls"
                                                              : "starttls"};
        if (mode != TMode::Plain) {
            args.insert(args.end(), {"--cert", certs->Cert(), "--key", certs->Key()});
        }
        if (!user.empty()) args.insert(args.end(), {"--user", user, "--password", password});
        if (delaySeconds > 0) args.insert(args.end(), {"--delay", std::to_string(delaySeconds)});
        Start(args);
    }
    ~TSmtpTestServer() { Stop(); }
    TSmtpTestServer(const TSmtpTestServer&) = delete;
    TSmtpTestServer& operator=(const TSmtpTestServer&) = delete;

    int Port() const { return FPort; }
    std::string Events() const { return ReadText(FOut.File("events.txt")); }
    std::vector<TReceivedMail> Mails() const {
        std::vector<TReceivedMail> out;
        for (int i = 1; std::filesystem::exists(FOut.File("msg" + std::to_string(i))); ++i)
            out.push_back({FOut.File("msg" + std::to_string(i))});
        return out;
    }
    void Stop() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        int status = 0;
        while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        FPid = -1;
    }

private:
    static std::string Script() {
        const char* source = std::getenv("ZV_SOURCE_DIR");
        return std::string(source ? source : ".") + "/tests/platform/mail/smtp_server.py";
    }

    void Start(const std::vector<std::string>& args) {
        // Everything the child needs is made before fork: it only execs (the test may run
        // threads).
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        FPid = fork();
        if (FPid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string line = ReadLine(fds[0]);
        close(fds[0]);
        FPort = std::atoi(line.c_str());
        if (FPort <= 0) {
            Stop();
            throw std::runtime_error("the test SMTP server did not start: " + line);
        }
    }

    // The first line the server prints; waits at most a minute (it prints at once when able).
    static std::string ReadLine(int fd) {
        std::string line;
        char c;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 60000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    TTempFolder FOut{"zv-smtp-out"};
    pid_t FPid = -1;
    int FPort = 0;
};

} // namespace smtp_test
