#include "common/minisign.h"

#include <gtest/gtest.h>

#include "common/build_info.h"
#include "updater_fixture.h"

namespace kps::common {
namespace {

using namespace kps::testing;

class Minisign : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = scratch_dir("minisign");
        ASSERT_TRUE(minisign("-G -W -f -p " + (dir_ / "k.pub").string() + " -s " +
                             (dir_ / "k.key").string()))
            << "Debian's minisign is needed to make test keys";
        write_text(dir_ / "installer", "#!/bin/sh\necho installed\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string sign(const std::string& key, const std::string& flags = "") {
        const fs::path sig = dir_ / "installer.minisig";
        fs::remove(sig);
        EXPECT_TRUE(
            minisign("-S " + flags + " -s " + key + " -m " + (dir_ / "installer").string()));
        return read_text(sig);
    }
    MinisignPublicKey key() {
        auto k = parse_minisign_public_key(read_text(dir_ / "k.pub"));
        EXPECT_TRUE(k) << k.error();
        return *k;
    }

    fs::path dir_;
};

TEST_F(Minisign, AcceptsPrehashedAndLegacySignatures) {
    const std::string message = read_text(dir_ / "installer");
    const std::string key_path = (dir_ / "k.key").string();
    for (const std::string flags : {"", "-l"}) {
        const auto ok = verify_minisign(key(), sign(key_path, flags), message);
        EXPECT_TRUE(ok) << "flags '" << flags << "': " << ok.error();
    }
}

TEST_F(Minisign, RejectsEverythingElse) {
    const std::string message = read_text(dir_ / "installer");
    const std::string good = sign((dir_ / "k.key").string());

    std::string flipped = message;
    flipped[3] ^= 0x01;
    EXPECT_FALSE(verify_minisign(key(), good, flipped));

    ASSERT_TRUE(
        minisign("-G -W -f -p " + (dir_ / "o.pub").string() + " -s " + (dir_ / "o.key").string()));
    EXPECT_FALSE(verify_minisign(key(), sign((dir_ / "o.key").string()), message));

    std::string forged_comment = good;
    const size_t at = forged_comment.find("\ntrusted comment: ") + 18;
    forged_comment.insert(at, "x");
    EXPECT_FALSE(verify_minisign(key(), forged_comment, message));

    EXPECT_FALSE(verify_minisign(key(), "", message));
    EXPECT_FALSE(verify_minisign(key(), "untrusted comment: x\nnot base64\ntrusted comment: y\nz\n",
                                 message));
}

TEST_F(Minisign, ReadsTheBuildKeyInBothForms) {
    EXPECT_EQ(updater_pubkey().size(), 152u);
    auto from_file_text = parse_minisign_public_key(updater_pubkey());
    ASSERT_TRUE(from_file_text) << from_file_text.error();
    auto from_key_line = parse_minisign_public_key(
        read_text(dir_ / "k.pub").substr(read_text(dir_ / "k.pub").find('\n') + 1));
    EXPECT_TRUE(from_key_line);
    EXPECT_FALSE(parse_minisign_public_key("bm90IGEga2V5"));
    EXPECT_FALSE(parse_minisign_public_key(""));
}

}  // namespace
}  // namespace kps::common
