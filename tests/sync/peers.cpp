/*
 * Starts the real peers of a sync test as child processes and talks to them. DavServer picks a
 * loopback port with FreePort, writes a Radicale configuration for it, forks radicale and polls
 * until the port accepts a connection. Request sends one HTTP/1.1 request per fresh connection.
 * Items and ItemWith read the server's storage files straight from disk rather than over HTTP.
 * Vdirsyncer only reads URLs from an already built DavServer, writes a configuration pairing two
 * local folders with them and runs discover once. RunProgram is the shared runner that captures a
 * child's output for Vdirsyncer and for the tests.
 */
#include "peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace quilto::test {

namespace {

// Binding to port 0 makes the kernel choose an unused port, and getsockname reads back which one.
// The socket is closed again so that radicale can bind the same port, and the port is returned in
// host byte order.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Returns a connected descriptor, or -1 if nothing listens on the port yet. The constructor uses
// it as a readiness probe, and Request uses it for one connection per call.
int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Reads in binary so CR LF stays intact. A file that cannot be opened gives an empty string,
// because a failed stream makes the iterator range empty.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent folders are created first, so writing into a fresh scratch tree works. The temporary
// stream is flushed and closed at the end of the statement.
void WriteWholeFileAt(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The error_code overload makes a missing folder give an empty list instead of throwing. Names
// starting with a dot are skipped. The extension is compared with its dot, so ".ics" matches
// "a.ics" but not "a.ics.bak". Sorting makes the order by name repeatable.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name[0] != '.' && e.path().extension() == extension) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The folder is the server's on-disk layout under storage_. For collection "calendar" and file
// "a.ics" the item's path is "/user/calendar/a.ics", and its text is the file content.
std::vector<DavServer::Item> DavServer::Items(const std::string& collection,
                                              const std::string& extension) const {
  std::vector<Item> items;
  const std::string folder = storage_ + "/collection-root/user/" + collection;
  for (const std::string& name : FilesIn(folder, extension)) {
    items.push_back(Item{"/user/" + collection + "/" + name, ReadWholeFile(folder + "/" + name)});
  }
  return items;
}

// Searches in name order and returns the first item whose text contains the substring. An Item
// with an empty path and empty text means no match.
DavServer::Item DavServer::ItemWith(const std::string& collection, const std::string& extension,
                                    const std::string& text) const {
  for (Item& item : Items(collection, extension)) {
    if (item.text.find(text) != std::string::npos) return item;
  }
  return {};
}

// The child's output goes to mkstemp files rather than pipes, so output of any size cannot block
// the child while the parent waits. Standard input comes from /dev/null. A failed chdir exits with
// 126 and a failed exec with 127, so the two show up as different statuses. The parent closes its
// copies, reads both files back and unlinks them.
Ran RunProgram(const std::vector<std::string>& argv, const std::string& folder) {
  char out_name[] = "/tmp/quilto-run-out-XXXXXX";
  char err_name[] = "/tmp/quilto-run-err-XXXXXX";
  const int out_fd = ::mkstemp(out_name);
  const int err_fd = ::mkstemp(err_name);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    // execvp wants char* elements; the strings stay alive because argv is still held in the
    // child's copy of memory.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out_fd);
  ::close(err_fd);
  Ran ran;
  // A death by signal is reported as 128 plus the signal, so SIGKILL (9) gives 137.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.out = ReadWholeFile(out_name);
  ran.err = ReadWholeFile(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  return ran;
}

// The configuration sets the port, turns authentication off and points storage at root/storage,
// which is the same folder as storage_. Only standard input and output go to /dev/null; standard
// error stays inherited.
DavServer::DavServer(const std::string& root) : storage_(root + "/storage") {
  port_ = FreePort();
  const std::string config = root + "/radicale.conf";
  WriteWholeFileAt(config, "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                               "\n[auth]\ntype = none\n[storage]\nfilesystem_folder = " + root +
                               "/storage\n[logging]\nlevel = warning\n");
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::execlp("radicale", "radicale", "--config", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The server gets up to 200 tries 50 ms apart, about 10 seconds. Each try first probes the port,
  // then checks without blocking whether the child has already exited, for example with 127 when
  // radicale is not found. Setting pid_ to -1 keeps the destructor from signalling a process that
  // has already been reaped.
  for (int i = 0; i < 200; ++i) {
    const int fd = Connect(port_);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("radicale did not start (is it installed?)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("radicale does not answer on its port");
}

// Sends SIGTERM and then waits, so the server child is reaped before the object is gone.
DavServer::~DavServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string DavServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// "Connection: close" makes the server close the socket after its reply, so reading until EOF
// collects the whole reply. Content-Length is always sent, as 0 for an empty body. Content-Type is
// sent only when type is not empty.
HttpReply DavServer::Request(const std::string& method, const std::string& path,
                             const std::string& body, const std::string& type) const {
  const int fd = Connect(port_);
  if (fd < 0) throw std::runtime_error("cannot reach radicale");
  std::string request =
      method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
      "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  if (!type.empty()) request += "Content-Type: " + type + "\r\n";
  request += "\r\n" + body;
  // Loops because write may accept only part of the request. On an error it stops and reads
  // whatever reply comes.
  for (std::size_t done = 0; done < request.size();) {
    const ssize_t n = ::write(fd, request.data() + done, request.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  std::string reply;
  char buffer[8192];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  HttpReply result;
  // The status is the three characters after "HTTP/1.1 ", so "HTTP/1.1 201 Created" gives 201. A
  // reply of 12 bytes or fewer leaves the status at 0. The body is everything after the first
  // blank line.
  if (reply.size() > 12) result.status = std::stoi(reply.substr(9, 3));
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (head_end != std::string::npos) result.body = reply.substr(head_end + 4);
  return result;
}

// /user/ is made first because both collections are created beneath it. The address book needs an
// extended MKCOL whose XML body sets its resource type. Reply statuses are not checked.
void DavServer::MakeCollections() const {
  Request("MKCOL", "/user/");
  Request("MKCALENDAR", "/user/calendar/");
  Request("MKCOL", "/user/contacts/",
          "<?xml version=\"1.0\"?><mkcol xmlns=\"DAV:\" "
          "xmlns:CR=\"urn:ietf:params:xml:ns:carddav\"><set><prop><resourcetype><collection/>"
          "<CR:addressbook/></resourcetype></prop></set></mkcol>",
          "application/xml");
}

// Each pair uses "collections = null", so the given URLs are synced directly, and on a conflict
// the server side (b) wins. The calendar folder syncs with .ics files and the contacts folder with
// .vcf files, matching what Items reads back.
Vdirsyncer::Vdirsyncer(const std::string& root, const DavServer& server) : root_(root) {
  std::filesystem::create_directories(CalendarFolder());
  std::filesystem::create_directories(ContactsFolder());
  WriteWholeFileAt(root_ + "/vdirsyncer.conf",
                   "[general]\nstatus_path = \"" + root_ +
                       "/vdirsyncer-status/\"\n\n"
                       "[pair calendar]\na = \"calendar_local\"\nb = \"calendar_remote\"\n"
                       "collections = null\nconflict_resolution = \"b wins\"\n"
                       "[storage calendar_local]\ntype = \"filesystem\"\npath = \"" +
                       CalendarFolder() +
                       "\"\nfileext = \".ics\"\n"
                       "[storage calendar_remote]\ntype = \"caldav\"\nurl = \"" +
                       server.Url("/user/calendar/") +
                       "\"\n\n"
                       "[pair contacts]\na = \"contacts_local\"\nb = \"contacts_remote\"\n"
                       "collections = null\nconflict_resolution = \"b wins\"\n"
                       "[storage contacts_local]\ntype = \"filesystem\"\npath = \"" +
                       ContactsFolder() +
                       "\"\nfileext = \".vcf\"\n"
                       "[storage contacts_remote]\ntype = \"carddav\"\nurl = \"" +
                       server.Url("/user/contacts/") + "\"\n");
  // Runs in root_. A non-zero status throws, with vdirsyncer's standard error in the message.
  const Ran discover =
      RunProgram({"vdirsyncer", "-c", root_ + "/vdirsyncer.conf", "discover"}, root_);
  if (discover.status != 0) throw std::runtime_error("vdirsyncer discover: " + discover.err);
}

// The result is returned unchecked, so tests can assert on a failing sync as well as a passing
// one.
Ran Vdirsyncer::Sync() const {
  return RunProgram({"vdirsyncer", "-c", root_ + "/vdirsyncer.conf", "sync"}, root_);
}

}  // namespace quilto::test
