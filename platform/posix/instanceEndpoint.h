// Unix socket endpoints that only this user's processes can reach, for
// programs that find one another (single instance). They live in a folder
// of this user's that nobody else may enter: $XDG_RUNTIME_DIR/pellandor, or,
// without a runtime folder, ${TMPDIR:-/tmp}/pellandor-UID, or, when another
// user has taken that name, $HOME/.pellandor-HOST; each made with mode 0700
// and used only when lstat finds it a real folder of this user's that no one
// else may write or search. The kernel's word on the peer
// (SO_PEERCRED) is still asked on every connection.
#pragma once

#include <string>

// The private folder, made when missing; "" when none can be had (the one
// found belongs to another user, is a link, or is open to others).
std::string privateEndpointFolder();

// A listening socket at `path` (a name in the private folder), close-on-exec.
// A socket file left by a process that ended is replaced; one that a live
// process listens on is not (-1). `inode` receives the socket file's inode,
// for removeEndpoint.
int listenAtEndpoint(const std::string& path, unsigned long* inode);
// Removes the socket file at `path` when it is still the one with `inode`
// (not a later listener's that replaced it).
void removeEndpoint(const std::string& path, unsigned long inode);

enum class endpointAnswer {
    connected, // a listener of this user took the connection
    busy,      // a listener is there but its queue stayed full for the whole bound
    none,      // nobody listens there (or a listener of another user)
};
// Connects to `path` without blocking, with a full listening queue tried
// again for up to `busyBoundMs` before it counts as busy (never as none).
// The connection, close-on-exec and non-blocking, in *fd when connected.
endpointAnswer connectToEndpoint(const std::string& path, int* fd, int busyBoundMs = 3000);

// Whether the other end of a connected unix socket is this user, by the kernel's word.
bool peerIsThisUser(int fd);
