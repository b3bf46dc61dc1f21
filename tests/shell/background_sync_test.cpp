// What the desktop tells the user about a sync that ran in the background, from the lines it
// left in the log and how it ended.
#include "shell/background_sync.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

namespace quilto {
namespace {

int Exited(int code) { return code << 8; }  // a wait status as waitpid gives it

TEST(SyncNewsTest, ConflictsStopsAndFailuresAreToldQuietRunsAreNot) {
  const std::string conflict =
      "quilto: conflict: \"Dentist\" on 2026-12-14 changed here and in /cal; this side's text "
      "is kept as a new event \"Conflict: Dentist\"\n";
  struct Case {
    std::string log;
    int status;
    const char* news;
  } cases[] = {
      {"/cal: 1 items to Quilto, 0 to the folder, 0 deleted\n", Exited(0), ""},
      {conflict, Exited(0), "Sync: 1 conflict, both versions kept. See quilto-sync.log"},
      {conflict + "/cal: 0 items\n" + conflict, Exited(0),
       "Sync: 2 conflicts, both versions kept. See quilto-sync.log"},
      {"quilto: /cal lost 3 of 3 items since the last sync\n", Exited(6),
       "Sync stopped: a side looks emptied. See quilto-sync.log"},
      {"quilto: /cal/x.ics: is not an iCalendar file\n", Exited(1),
       "Sync failed. See quilto-sync.log"},
      {"", SIGKILL, "Sync failed. See quilto-sync.log"},
      // Another copy of the program syncs this folder: nothing went wrong.
      {"", Exited(7), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    EXPECT_EQ(SyncNews(c.log, c.status), c.news);
  }
}

}  // namespace
}  // namespace quilto
