#pragma once
// A speech-dispatcher stand-in on a private unix socket (#include "support/fakespeechdaemon.h")
// that speaks enough of the protocol for the desktop speech client and can be told to
// misbehave at any step of a conversation. It runs on a thread of its own; a held daemon
// reads and answers nothing until released, so a test can show that a call returned
// before any answer was possible.
#include <QTemporaryDir>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvela::testing {

class FakeSpeechDaemon {
public:
    // Where in the conversation: the accept, the reply to each command, and the events
    // that follow a queued text.
    enum class Step { accept, clientName, notification, priority, ssmlMode, speak, data, events, cancel };
    enum class Fault {
        close,          // the reply, then the connection closes (at accept and events: closes at once)
        closeMidLine,   // half of the reply's first line, then the connection closes
        silence,        // nothing more on this connection
        garbage,        // bytes that are no reply
        truncated,      // the reply without its last line, then nothing more
        wrongCode,      // the reply with another code
        refuse,         // an error reply
        strangerEvent,  // the end of a message this client never had (as the real daemon
                        // sends a closed connection's to the next), then the reply
    };
    // How the texts a connection queues end: at once (begin and end), at once with the
    // events before the reply that names the message (as the real daemon may), or only
    // when cancelled.
    enum class Ends { automatic, beforeReply, onCancel };

    // Listens on socketPath, or on a private path when none is given.
    explicit FakeSpeechDaemon(std::string socketPath = {});
    ~FakeSpeechDaemon();
    FakeSpeechDaemon(const FakeSpeechDaemon&) = delete;
    FakeSpeechDaemon& operator=(const FakeSpeechDaemon&) = delete;

    std::string socketPath() const { return path_; }
    // The value of SPEECHD_ADDRESS that points a client here.
    std::string address() const { return "unix_socket:" + socketPath(); }

    // The next `connections` connections misbehave at step (later ones behave).
    void misbehave(Step step, Fault fault, int connections = 1);
    void setEnds(Ends ends);
    void hold();
    void release();

    int connections() const;
    // Lines and replies written so far.
    int answers() const;
    // The texts received, as sent (UTF-8, dots unstuffed), in order.
    std::vector<std::string> texts() const;
    // The commands received, in order.
    std::vector<std::string> commands() const;

private:
    struct Client;
    struct Plan {
        Step step;
        Fault fault;
    };
    void run();
    void serve(Client& client);
    void onLine(Client& client, const std::string& line);
    void reply(Client& client, Step step, const std::string& normal);
    void write(Client& client, const std::string& bytes);
    void wake();

    QTemporaryDir dir_;
    std::string path_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::deque<Plan> plans_;
    Ends ends_ = Ends::automatic;
    bool held_ = false;
    bool stopping_ = false;
    int connections_ = 0;
    int answers_ = 0;
    int nextMessage_ = 1;
    std::vector<std::string> texts_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

}  // namespace orvela::testing
