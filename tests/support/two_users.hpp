#pragma once
// Tests of the link and owner rules need two users: one who plants a file or a link in
// a folder, and another whose program then meets it. Root is both, as it may give files
// away and become anyone. An ordinary user gets the same from a user namespace in which
// they are root and their subordinate ids (/etc/subuid and /etc/subgid, mapped by
// newuidmap and newgidmap from the uidmap package) stand for user and group ids 1 to
// 65535, kNobody among them; no root is needed for that.

namespace areaedit::testing {

// For the body of a test that acts as two users. True where it may go on in this
// process: as root, or as root of the namespace. Otherwise the test has been run again
// in a child process inside such a namespace and its outcome reported as this test's
// (a failure as a failure, a skip as a skip), or skipped with the reason no namespace
// could be had; the caller returns at once:
//   if (!RunsAsTwoUsers()) return;
bool RunsAsTwoUsers();

}  // namespace areaedit::testing
