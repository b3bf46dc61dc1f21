#pragma once
// The real peers of a sync, started by the tests and stopped after them: a Radicale server on
// 127.0.0.1 at a free port (storage in a scratch folder, no authentication), vdirsyncer with a
// configuration written here, and the program itself, each run as a separate process.
#include <string>
#include <vector>

namespace quilto::test {

struct Ran {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

// Runs `argv` in `folder` with standard input from /dev/null and waits for it.
Ran RunProgram(const std::vector<std::string>& argv, const std::string& folder);

struct HttpReply {
  int status = 0;
  std::string body;
};

class DavServer {
 public:
  explicit DavServer(const std::string& root);  // storage under root/storage
  ~DavServer();
  DavServer(const DavServer&) = delete;
  DavServer& operator=(const DavServer&) = delete;

  std::string Url(const std::string& path) const;
  HttpReply Request(const std::string& method, const std::string& path,
                    const std::string& body = "", const std::string& type = "") const;
  // A calendar and an address book collection under /user/.
  void MakeCollections() const;

  // One item the server stores: its path ("/user/calendar/NAME.ics") and its text.
  struct Item {
    std::string path, text;
  };
  // The items of /user/COLLECTION/ whose names end with `extension`, by name.
  std::vector<Item> Items(const std::string& collection, const std::string& extension) const;
  // The first of them whose text holds `text`; an empty item when none does.
  Item ItemWith(const std::string& collection, const std::string& extension,
                const std::string& text) const;

 private:
  std::string storage_;  // where the server keeps its collections
  int port_ = 0;
  int pid_ = -1;
};

// vdirsyncer pairing folder/calendar with /user/calendar/ and folder/contacts with
// /user/contacts/ on the server; discovery is run once.
class Vdirsyncer {
 public:
  Vdirsyncer(const std::string& root, const DavServer& server);
  Ran Sync() const;
  std::string CalendarFolder() const { return root_ + "/vdir/calendar"; }
  std::string ContactsFolder() const { return root_ + "/vdir/contacts"; }

 private:
  std::string root_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFileAt(const std::string& path, const std::string& bytes);
// The files of a folder whose names end with `extension`, sorted.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension);

}  // namespace quilto::test
