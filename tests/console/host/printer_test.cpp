/*
 * Checks how PrinterSink groups written text into print jobs and delivers each job once a form
 * feed and its line end have arrived. An empty destination means kDefaultPrinterFile. A leading
 * bar makes the rest a shell command that gets each job on its input, and any other name is a file
 * that jobs are appended to. Text is converted to UTF-8 unless the sink is built raw, and Flush
 * sends an unfinished job. A failing destination comes back as kDeviceFault from the Write that
 * completes the job, and later jobs still go through.
 */
#include "console/host/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "support/scratch_dir.h"

namespace quilto::host {
namespace {

using quilto::test::FileExists;
using quilto::test::ReadFileBytes;
using quilto::test::ScratchDir;

// A page as the views print it: lines with CR LF, then a form feed and its line end.
const std::string kPage1 = "\xc9\xcd\xbb MAY 2005\r\n\xba 1 \xb3 2 \xba\r\n\f\r\n";
const std::string kPage1Utf8 = "╔═╗ MAY 2005\r\n║ 1 │ 2 ║\r\n\f\r\n";

TEST(PrinterSinkTest, DefaultFileGetsEachJobAppendedAsUtf8) {
  ScratchDir dir;
  PrinterSink sink("");
  // The page arrives in pieces, as PrinterWrite sends it; the job is written when it ends.
  EXPECT_EQ(sink.Write("\xc9\xcd\xbb MAY 2005"), 0);
  EXPECT_EQ(sink.Write("\r\n\xba 1 \xb3 2 \xba\r\n"), 0);
  // Two writes have arrived but no form feed yet, so the job is still held and the default file
  // has nothing.
  EXPECT_EQ(ReadFileBytes(kDefaultPrinterFile), "") << "nothing before the page ends";
  EXPECT_EQ(sink.Write("\f"), 0);
  EXPECT_EQ(sink.Write("\r\n"), 0);
  // With the form feed and its CR LF in, the job is written; the bytes above 0x7F come out as
  // UTF-8, while CR LF and the form feed pass through unchanged.
  EXPECT_EQ(ReadFileBytes(kDefaultPrinterFile), kPage1Utf8);
  // A second job sent in a single Write is appended after the first; plain ASCII is the same bytes
  // in UTF-8.
  EXPECT_EQ(sink.Write("second\r\n\f\r\n"), 0);
  EXPECT_EQ(ReadFileBytes(kDefaultPrinterFile), kPage1Utf8 + "second\r\n\f\r\n");
}

TEST(PrinterSinkTest, EarlierContentOfTheFileIsKept) {
  ScratchDir dir;
  // The file already holds a job, so the check below shows the sink appends instead of truncating.
  quilto::test::WriteFileBytes("out.prn", "old job\r\n");
  PrinterSink sink("out.prn");
  EXPECT_EQ(sink.Write(kPage1), 0);
  EXPECT_EQ(ReadFileBytes("out.prn"), "old job\r\n" + kPage1Utf8);
}

TEST(PrinterSinkTest, RawOutputKeepsCodePage437Bytes) {
  ScratchDir dir;
  PrinterSink sink("raw.prn", /*raw=*/true);
  EXPECT_EQ(sink.Write(kPage1), 0);
  EXPECT_EQ(ReadFileBytes("raw.prn"), kPage1);
}

TEST(PrinterSinkTest, PendingLinesAreSentAtTheEnd) {
  ScratchDir dir;
  PrinterSink sink("tail.prn");
  EXPECT_EQ(sink.Write("no form feed\r\n"), 0);
  EXPECT_EQ(ReadFileBytes("tail.prn"), "");
  // Flush sends the job that never got its form feed; the second call finds nothing pending.
  EXPECT_EQ(sink.Flush(), 0);
  EXPECT_EQ(ReadFileBytes("tail.prn"), "no form feed\r\n");
  EXPECT_EQ(sink.Flush(), 0) << "nothing left to send";
  EXPECT_EQ(ReadFileBytes("tail.prn"), "no form feed\r\n");
}

TEST(PrinterSinkTest, CommandReceivesEachJobOnItsInput) {
  ScratchDir dir;
  // cat appends each job to piped.txt and echo adds one line per run to jobs.txt, so two jobs must
  // give two lines.
  PrinterSink sink("|cat >> piped.txt; echo job >> jobs.txt");
  EXPECT_EQ(sink.Write(kPage1), 0);
  EXPECT_EQ(sink.Write("next\r\n\f\r\n"), 0);
  EXPECT_EQ(ReadFileBytes("piped.txt"), kPage1Utf8 + "next\r\n\f\r\n");
  EXPECT_EQ(ReadFileBytes("jobs.txt"), "job\njob\n") << "one run of the command per job";
}

TEST(PrinterSinkTest, FailuresAreDeviceFaults) {
  ScratchDir dir;
  const struct {
    const char* name;
    const char* destination;
  } cases[] = {
      {"command fails", "|cat > /dev/null; exit 3"},
      {"command not found", "|no-such-printer-command-here"},
      {"folder missing", "no/such/folder/out.prn"},
      {"destination is a folder", "."},
  };
  for (const auto& c : cases) {
    PrinterSink sink(c.destination);
    int rc = sink.Write("line\r\n");
    // The first Write may only buffer the line, so the fault can appear when the form feed
    // completes the job.
    if (rc == 0) rc = sink.Write("\f\r\n");
    EXPECT_EQ(rc, kDeviceFault) << c.name;
  }
}

TEST(PrinterSinkTest, CommandThatIgnoresItsInputDoesNotKillTheProgram) {
  ScratchDir dir;
  PrinterSink ok("|true");
  // A command that never reads leaves the writer facing a full pipe and then a closed one; on
  // POSIX a write to a closed pipe raises SIGPIPE, which by default ends the process.
  const std::string big(1 << 20, 'x');  // more than a pipe holds
  EXPECT_EQ(ok.Write(big + "\f\r\n"), 0);
  PrinterSink failing("|exit 1");
  // The command exits with status 1, so the job is a device fault even though the process survives
  // the large write.
  EXPECT_EQ(failing.Write(big + "\f\r\n"), kDeviceFault);
}

TEST(PrinterSinkTest, ProgramCanPrintAgainAfterAFailure) {
  ScratchDir dir;
  PrinterSink sink("later/out.prn");
  EXPECT_EQ(sink.Write(kPage1), kDeviceFault);
  std::filesystem::create_directory("later");
  EXPECT_EQ(sink.Write("fresh\r\n\f\r\n"), 0);
  // The job that failed was dropped, not held back, so only the new job reaches the file.
  EXPECT_EQ(ReadFileBytes("later/out.prn"), "fresh\r\n\f\r\n") << "the failed job is not resent";
  // A failure does not fall back to the default file.
  EXPECT_FALSE(FileExists(kDefaultPrinterFile));
}

}  // namespace
}  // namespace quilto::host
