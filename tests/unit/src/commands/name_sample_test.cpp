// suggest_name_for_file and the sample it reads.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "commands/naming/name_sample.h"
#include "naming_app.h"

using namespace vornalith;
namespace fs = std::filesystem;

using NameSample = vornalith::testing::NamingApp;

// An empty document gives nothing to build a name from, so the answer has the timestamp form. The
// suggested name ends in .txt although the document is a .md file.
TEST_F(NameSample, SuggestsANameForAGrantedDocument) {
    auto doc = grant(write("empty.md", ""));
    auto answer = app_->invoke("suggest_name_for_file", {{"documentId", doc.document_id}, {"documentGeneration", doc.generation}});
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    const std::string name = answer.outcome.value();
    // regex_match has to cover the whole name, so anything before or after the pattern fails the
    // test. The digits change from run to run, which is why the shape is checked and not a fixed
    // name.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(jotta-\d\d-[a-z]{3}-\d{4}-\d{4}\.txt)"))) << name;
}

TEST_F(NameSample, RefusesAStaleOrForeignGrant) {
    auto doc = grant(write("notes.md", "# Notes\n"));
    // The id is right but the generation is one above the granted one, which is enough for a
    // refusal.
    auto stale = app_->invoke("suggest_name_for_file",
                              {{"documentId", doc.document_id}, {"documentGeneration", doc.generation + 1}});
    EXPECT_FALSE(stale.ok);
    EXPECT_EQ(stale.outcome.value(), "Document authorization is invalid or expired.");
    // Here id and generation are both right, but the call comes from window "other" while grant()
    // issued the grant to "main".
    auto foreign = app_->invoke("suggest_name_for_file",
                                {{"documentId", doc.document_id}, {"documentGeneration", doc.generation}}, "other");
    EXPECT_FALSE(foreign.ok);

    // A jotta that no longer lies in the notes folder.
    fs::create_directories(root_ / "Documents" / "Vornalith");
    // Granted by hand because grant() is tied to the Local source. The file lies directly in
    // root_, outside Documents/Vornalith, so the grant exists and the refusal comes when the
    // command is run.
    auto stray = documents_->grant_document("main", write("stray.md", "# Stray\n"), DocumentSource::Jottas,
                                            DocumentPermissions::for_source(DocumentSource::Jottas), true);
    auto escaped = app_->invoke("suggest_name_for_file",
                                {{"documentId", stray.document_id}, {"documentGeneration", stray.generation}});
    EXPECT_FALSE(escaped.ok);
    EXPECT_EQ(escaped.outcome.value(), "Managed document escaped the authorized notes root.");
}

TEST_F(NameSample, ReadsAtMostTheFirst8192BytesAsValidUtf8) {
    // The file holds 1,048,576 one-byte characters, so no replacement can change the length and
    // the size shows the byte limit itself.
    EXPECT_EQ(commands::read_file_sample(write("big.txt", std::string(1 << 20, 'a'))).size(), 8192u);

    // A two-byte character cut at byte 8,192 and a stray invalid byte both become U+FFFD.
    std::string bytes = "\xff" + std::string(8190, 'b') + "\xc3\xa9";
    // The file has 1 + 8190 + 2 = 8193 bytes. The first 8192 end with \xc3 and leave out its
    // second half \xa9. Each bad byte grows to three, so the sample is 3 + 8190 + 3 = 8196 bytes
    // long: the limit counts bytes read, not bytes returned.
    std::string sample = commands::read_file_sample(write("cut.txt", bytes));
    EXPECT_EQ(sample, "\xef\xbf\xbd" + std::string(8190, 'b') + "\xef\xbf\xbd");
}

TEST_F(NameSample, NeverFollowsLinksOrWaitsOnSpecialFiles) {
    fs::path target = write("target.txt", "secret");
    // The target is a readable file with content, so an empty sample shows that the link itself
    // was refused.
    fs::create_symlink(target, root_ / "link.txt");
    EXPECT_EQ(commands::read_file_sample(root_ / "link.txt"), "");

    fs::path fifo = root_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(commands::read_file_sample(fifo), "");  // would block forever without O_NONBLOCK

    EXPECT_EQ(commands::read_file_sample(root_), "");  // a directory
    EXPECT_EQ(commands::read_file_sample(root_ / "missing"), "");
}

// Drops the capabilities that let a process pass over file permissions (root's included), for good.
bool drop_permission_override() {
    // Version 3 spreads the capability bits over several 32-bit words, hence the array below. Pid
    // 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    // The current sets are read first so that the later capset changes two capabilities and leaves
    // the rest as they were.
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // CAP_TO_INDEX picks the 32-bit word and CAP_TO_MASK the bit in it. CAP_DAC_OVERRIDE is 1
        // and CAP_DAC_READ_SEARCH is 2, so both lie in word 0, with masks 2 and 4.
        auto& set = data[CAP_TO_INDEX(cap)];
        set.effective &= ~CAP_TO_MASK(cap);
        // Clearing the permitted bit is what makes the drop last, since a capability missing there
        // cannot be raised into the effective set again.
        set.permitted &= ~CAP_TO_MASK(cap);
        set.inheritable &= ~CAP_TO_MASK(cap);
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The sample is read in a child that cannot pass over the file's permissions, so that the refused
// open is what is tested, as root too.
TEST_F(NameSample, AnUnreadableFileGivesAnEmptySample) {
    fs::path locked = write("locked.txt", "# Hidden\n");
    fs::permissions(locked, fs::perms::none);
    // These are the child's exit codes. Their order has to agree with the numbers spelled out in
    // the last message of the test.
    enum Outcome { empty = 0, sampled, still_readable, no_drop };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Every path of the child ends in _exit. Returning from here would run TearDown in the child
    // too and delete the directory the parent still uses.
    if (child == 0) {
        if (!drop_permission_override()) ::_exit(no_drop);
        // Tries the open directly first. If it succeeds, the permissions do not bind this process
        // and the sample would prove nothing about a refused open.
        if (const int fd = ::open(locked.c_str(), O_RDONLY); fd >= 0) ::_exit(still_readable);
        ::_exit(commands::read_file_sample(locked).empty() ? empty : sampled);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this must hold before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), empty) << "sampled 1, still readable 2, capabilities kept 3";
}
