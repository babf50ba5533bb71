// A helper process that holds or connects to unix socket names (socket
// files when they start with '/', abstract names otherwise) as another
// program would: forked from the test and, when asked, dropped to
// the user nobody first (only root may change users). Tests use it to show
// whom the single-instance endpoints trust and that a peer which says
// nothing holds up nobody.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class socketPeer {
public:
    // Whether a peer can run as another user here; when not, why not.
    static bool canRunAsAnotherUser(std::string* whyNot);

    explicit socketPeer(bool asNobody) : asNobody(asNobody) { }
    // Ends the process, and with it every socket it held.
    virtual ~socketPeer();
    socketPeer(const socketPeer&) = delete;
    socketPeer& operator=(const socketPeer&) = delete;

    // Binds and listens on every name, then answers "K" at once on each
    // connection, whatever was asked. False when a name could not be held.
    bool squat(const std::vector<std::string>& names);
    // Connects to `name` and sends `request`, or nothing when it is 0.
    // False when the connection was refused.
    bool connectTo(const std::string& name, char request);
    // The byte the other end answered, 0 when it ended the connection
    // without one (waits, with a generous guard).
    char reply();
    // Whether the other end still holds the connection open without having
    // written or closed anything, as of this call.
    bool stillConnected();

private:
    bool start(const std::vector<std::string>& names, bool listen, char request);
    char ask(char command);
    bool asNobody;
    pid_t child = -1;
    int control = -1;
};
