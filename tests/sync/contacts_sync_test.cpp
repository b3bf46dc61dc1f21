// The address book synced with a CardDAV server through vdirsyncer and a vdir folder, end to
// end with the real programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "exchange/book.h"
#include "peers.h"
#include "support/scratch_dir.h"

namespace quilto::test {
namespace {

using exchange::Entry;

Entry Card(const std::string& name, const std::string& phone = "", const std::string& mail = "") {
  Entry e;
  e[1] = name;
  e[8] = phone;
  e[14] = mail;
  return e;
}

std::string ServerCard(const std::string& uid, const std::string& body) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + body + "END:VCARD\r\n";
}

class ContactsSyncTest : public ::testing::Test {
 protected:
  ContactsSyncTest()
      : root_(scratch_.path().string()), server_(root_ + "/server"), data_(root_ + "/data") {
    // The program works in this folder, terminal or not.
    setenv("QUILTO_DIR", data_.c_str(), 1);
    std::filesystem::create_directories(data_);
    server_.MakeCollections();
    vdirsyncer_.emplace(root_, server_);
  }

  ~ContactsSyncTest() override { unsetenv("QUILTO_DIR"); }

  Ran Quilto(std::vector<std::string> args) {
    args.insert(args.begin(), QUILTO_BINARY);
    return RunProgram(args, data_);
  }
  Ran SyncQuilto(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--sync-contacts", vdirsyncer_->ContactsFolder()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Quilto(args);
  }
  // The full chain both ways: the server's changes into the folder and on into the book, the
  // book's out to the folder and on to the server.
  void SyncAll() {
    ASSERT_EQ(vdirsyncer_->Sync().status, 0);
    const Ran q = SyncQuilto();
    ASSERT_EQ(q.status, 0) << q.err;
    const Ran v = vdirsyncer_->Sync();
    ASSERT_EQ(v.status, 0) << v.err;
  }
  std::vector<Entry> Book() { return exchange::ReadBook(data_ + "/ADDRESS.CAL"); }
  void SetBook(const std::vector<Entry>& entries) {
    exchange::WriteBook(data_ + "/ADDRESS.CAL", entries);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Entry& e : Book()) names.push_back(e[1]);
    return names;
  }
  // The cards the server holds.
  std::vector<DavServer::Item> ServerCards() const { return server_.Items("contacts", ".vcf"); }
  std::string ServerCardWith(const std::string& text) const {
    return server_.ItemWith("contacts", ".vcf", text).text;
  }
  // The server's path of the card holding `text`.
  std::string ServerPathOf(const std::string& text) const {
    return server_.ItemWith("contacts", ".vcf", text).path;
  }

  ScratchDir scratch_;
  std::string root_;
  DavServer server_;
  std::string data_;
  std::optional<Vdirsyncer> vdirsyncer_;
};

TEST_F(ContactsSyncTest, CardsTravelBothWaysAndKeepWhatTheBookCannotShow) {
  SetBook({Card("Doe, Jane", "555-0100", "jane@example.org")});
  SyncAll();
  const std::string uploaded = ServerCardWith("FN:Jane Doe");
  ASSERT_NE(uploaded, "") << "the card typed in the book is not on the server";
  EXPECT_NE(uploaded.find("UID:"), std::string::npos);
  EXPECT_NE(uploaded.find("555-0100"), std::string::npos);

  // A card made on the server, with more than the book has lines for.
  ASSERT_EQ(server_
                .Request("PUT", "/user/contacts/phone-1.vcf",
                         ServerCard("phone-1",
                                    "N:Roe;Rick;;;\r\nFN:Rick Roe\r\n"
                                    "TEL;VALUE=uri;TYPE=cell:tel:+33-1-23\r\n"
                                    "TEL;TYPE=work:555-2\r\nTEL;TYPE=home:555-3\r\n"
                                    "BDAY:1980-04-01\r\nNOTE:K\xC3\xA4se fan\r\n"),
                         "text/vcard")
                .status,
            201);
  SyncAll();
  std::vector<Entry> book = Book();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Doe, Jane", "Roe, Rick"}));
  EXPECT_EQ(book[1][8], "+33-1-23");
  EXPECT_EQ(book[1][16], "K\x84se fan");
  EXPECT_EQ(book[1][17], "Phone (home): 555-3");

  // Edited in the book: only the e-mail line; the birthday, the third phone and the note's
  // letters stay on the server.
  book[1][14] = "rick@example.org";
  SetBook(book);
  SyncAll();
  const std::string edited = ServerCardWith("UID:phone-1");
  EXPECT_NE(edited.find("rick@example.org"), std::string::npos) << edited;
  EXPECT_NE(edited.find("BDAY:1980-04-01"), std::string::npos) << edited;
  EXPECT_NE(edited.find("555-3"), std::string::npos) << edited;
  EXPECT_NE(edited.find("K\xC3\xA4se fan"), std::string::npos) << edited;
  EXPECT_EQ(ServerCards().size(), 2u);

  // Edited on the server.
  ASSERT_EQ(
      server_
          .Request("PUT", "/user/contacts/phone-1.vcf",
                   ServerCard("phone-1", "N:Roe;Richard;;;\r\nFN:Richard Roe\r\n"), "text/vcard")
          .status,
      201);
  SyncAll();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Doe, Jane", "Roe, Richard"}));

  // khard reads the folder the book went to.
  WriteWholeFileAt(root_ + "/khard.conf",
                   "[addressbooks]\n[[book]]\npath = " + vdirsyncer_->ContactsFolder() +
                       "\n[general]\neditor = true\nmerge_editor = true\n");
  const Ran khard = RunProgram({"khard", "-c", root_ + "/khard.conf", "list"}, root_);
  EXPECT_EQ(khard.status, 0) << khard.err;
  EXPECT_NE(khard.out.find("Jane Doe"), std::string::npos) << khard.out;
  EXPECT_NE(khard.out.find("Richard Roe"), std::string::npos) << khard.out;
}

TEST_F(ContactsSyncTest, DeletionsAndAConflict) {
  SetBook({Card("Able, Ann"), Card("Baker, Bob"), Card("Cole, Cy"), Card("Dane, Di")});
  SyncAll();
  ASSERT_EQ(ServerCards().size(), 4u);

  // Deleted in the book; deleted on the server (as a phone would, by its file there).
  std::vector<Entry> book = Book();
  book.erase(book.begin());
  SetBook(book);
  ASSERT_EQ(server_.Request("DELETE", ServerPathOf("Baker")).status, 200);
  SyncAll();
  SyncAll();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Cole, Cy", "Dane, Di"}));
  EXPECT_EQ(ServerCards().size(), 2u);

  // Changed on both sides: the server's version stays, the book's goes out beside it.
  const std::string cy = ServerCardWith("Cole");
  const std::size_t uid_at = cy.find("UID:") + 4;
  const std::string cy_uid = cy.substr(uid_at, cy.find("\r\n", uid_at) - uid_at);
  ASSERT_EQ(
      server_.Request("PUT", ServerPathOf("Cole"),
                      ServerCard(cy_uid, "N:Cole;Cy;;;\r\nFN:Cy Cole\r\nTEL:111\r\n"), "text/vcard")
              .status /
          100,
      2);
  ASSERT_EQ(vdirsyncer_->Sync().status, 0);
  book = Book();
  book[0][8] = "222";
  SetBook(book);
  const Ran q = SyncQuilto();
  EXPECT_EQ(q.status, 0);
  EXPECT_NE(q.err.find("conflict"), std::string::npos) << q.err;
  ASSERT_EQ(vdirsyncer_->Sync().status, 0);
  book = Book();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Cole, Cy", "Conflict: Cole, Cy", "Dane, Di"}));
  EXPECT_EQ(book[0][8], "111");
  EXPECT_EQ(book[1][8], "222");
  EXPECT_EQ(ServerCards().size(), 3u);
  SyncAll();
  EXPECT_EQ(ServerCards().size(), 3u);
  EXPECT_EQ(Book().size(), 3u);
}

TEST_F(ContactsSyncTest, AFirstSyncOfTwoFullSidesCopiesNothing) {
  SetBook({Card("Able, Ann", "1"), Card("Baker, Bob", "2")});
  // The phone already holds what an earlier export wrote, and a card of its own.
  ASSERT_EQ(Quilto({"--export-vcard", "all.vcf"}).status, 0);
  const std::string exported = ReadWholeFile(data_ + "/all.vcf");
  std::size_t start = 0;
  int n = 0;
  while ((start = exported.find("BEGIN:VCARD", start)) != std::string::npos) {
    const std::size_t end = exported.find("END:VCARD\r\n", start) + 11;
    server_.Request("PUT", "/user/contacts/exported-" + std::to_string(++n) + ".vcf",
                    exported.substr(start, end - start), "text/vcard");
    start = end;
  }
  server_.Request("PUT", "/user/contacts/own.vcf",
                  ServerCard("own", "N:Cole;Cy;;;\r\nFN:Cy Cole\r\n"), "text/vcard");
  SyncAll();
  SyncAll();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Able, Ann", "Baker, Bob", "Cole, Cy"}));
  EXPECT_EQ(ServerCards().size(), 3u);
}

TEST_F(ContactsSyncTest, AnEmptiedSideStopsTheSyncUntilConfirmed) {
  SetBook({Card("Able, Ann"), Card("Baker, Bob")});
  SyncAll();
  const std::string folder = vdirsyncer_->ContactsFolder();

  // The folder emptied (a failed download, an unmounted disk): nothing is deleted in the book.
  const std::filesystem::path aside = root_ + "/aside";
  std::filesystem::rename(folder, aside);
  Ran q = SyncQuilto();
  EXPECT_EQ(q.status, 6) << q.err;
  EXPECT_NE(q.err.find("missing"), std::string::npos) << q.err;
  std::filesystem::create_directories(folder);
  q = SyncQuilto();
  EXPECT_EQ(q.status, 6) << q.err;
  EXPECT_EQ(Book().size(), 2u);
  std::filesystem::remove_all(folder);
  std::filesystem::rename(aside, folder);

  // The book emptied (another folder, files moved away): nothing is deleted in the folder.
  SetBook({});
  q = SyncQuilto();
  EXPECT_EQ(q.status, 6) << q.err;
  EXPECT_EQ(FilesIn(folder, ".vcf").size(), 2u);
  // Confirmed: the deletion goes through.
  q = SyncQuilto({"--allow-empty"});
  EXPECT_EQ(q.status, 0) << q.err;
  EXPECT_EQ(FilesIn(folder, ".vcf").size(), 0u);
}

TEST_F(ContactsSyncTest, ADamagedCardIsNamedAndNeverDeleted) {
  SetBook({Card("Able, Ann"), Card("Baker, Bob")});
  SyncAll();
  const std::string folder = vdirsyncer_->ContactsFolder();
  const std::string damaged = FilesIn(folder, ".vcf")[0];
  WriteWholeFileAt(folder + "/" + damaged, "BEGIN:VCARD\r\nVERSION:3.0\r\nthis is not a line\r\n");
  // Also deleted in the book: still not deleted in the folder while it cannot be read.
  SetBook({});
  const Ran q = SyncQuilto({"--allow-empty"});
  EXPECT_EQ(q.status, 0) << q.err;
  EXPECT_NE(q.err.find(damaged), std::string::npos) << q.err;
  EXPECT_TRUE(std::filesystem::exists(folder + "/" + damaged));
}

TEST_F(ContactsSyncTest, ASyncWhileTheProgramRunsIsRefused) {
  SetBook({Card("Able, Ann")});
  const int fd = ::open((data_ + "/.quilto.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const Ran q = SyncQuilto();
  ::close(fd);
  EXPECT_EQ(q.status, 7) << q.err;
  EXPECT_TRUE(FilesIn(vdirsyncer_->ContactsFolder(), ".vcf").empty());
}

TEST_F(ContactsSyncTest, ASyncKilledAtAnyMomentLosesAndCopiesNothing) {
  std::vector<Entry> book;
  for (int i = 0; i < 60; ++i) book.push_back(Card("Person " + std::to_string(100 + i), "555"));
  SetBook(book);
  const std::string folder = vdirsyncer_->ContactsFolder();
  for (int delay_ms : {1, 3, 6, 10, 20}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(data_.c_str()) != 0) ::_exit(126);
      ::execl(QUILTO_BINARY, QUILTO_BINARY, "--sync-contacts", folder.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(Book().size(), 60u) << "after " << delay_ms << " ms";
  }
  const Ran q = SyncQuilto();
  ASSERT_EQ(q.status, 0) << q.err;
  EXPECT_EQ(Book().size(), 60u);
  EXPECT_EQ(FilesIn(folder, ".vcf").size(), 60u);
  EXPECT_EQ(SyncQuilto().status, 0);
  EXPECT_EQ(FilesIn(folder, ".vcf").size(), 60u);
}

}  // namespace
}  // namespace quilto::test
