// SPDX-License-Identifier: GPL-3.0-or-later
// The seal on a desktop network duel's link: a host and a guest in one process, passing each
// other their handshake by hand, and strangers who know less than the guest.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/desktop/hnetseal.h"
#include "platform/lockstep/hlockstep.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Step = HNetSeal::Step;

// The handshake's messages, as they went.
struct Handshake {
    // The guest writes join and proof, the host challenge and admit. When the host refuses the
    // join, its refusal lies in challenge, and proof and admit stay empty.
    Bytes join, challenge, proof, admit;
    Step  hostStep = Step::GOING, guestStep = Step::GOING;
};

// Runs the whole exchange by feeding each side's output to the other's take(), and keeps the last
// step each side returned. The codeless flag goes to the host alone, since the host decides
// whether a guest may come in without a code.
Handshake shake(HNetSeal& host, HNetSeal& guest, bool codeless = false)
{
    Handshake h;
    h.join = guest.join();
    h.hostStep = host.take(h.join.data(), h.join.size(), codeless, h.challenge);
    // The host has already refused, so there is no challenge to answer. The guest has not seen the
    // refusal yet and its step is still GOING; a caller who wants the guest's verdict must hand it
    // h.challenge.
    if (h.hostStep != Step::GOING)
        return h;
    h.guestStep = guest.take(h.challenge.data(), h.challenge.size(), false, h.proof);
    h.hostStep = host.take(h.proof.data(), h.proof.size(), codeless, h.admit);
    Bytes none;
    // This is the guest's last step, whether admit holds a welcome or a refusal, so whatever it
    // might answer is not kept.
    h.guestStep = guest.take(h.admit.data(), h.admit.size(), false, none);
    return h;
}

TEST(NetSeal, JoinCodesAreSixteenPlainCharactersAndNeverTheSame)
{
    // A set drops duplicates, so a size of 1000 at the end proves that no two codes were equal.
    std::set<std::string> made;
    for (int i = 0; i < 1000; i++) {
        const std::string code = newJoinCode();
        EXPECT_TRUE(isJoinCode(code)) << code;
        made.insert(code);
    }
    EXPECT_EQ(made.size(), 1000u);
    // The ones with a digit 1, capitals or a space are sixteen characters long and fail on their
    // characters alone; the seventeen letters fail on their length.
    for (const char* notOne : {"", "abc", "aaaaaaaaaaaaaaa1", "AAAAAAAAAAAAAAAA", "aaaaaaaaaaaaaaaaa", "aaaaaaa aaaaaaaa"})
        EXPECT_FALSE(isJoinCode(notOne)) << '"' << notOne << '"';
}

TEST(NetSeal, AGuestWithTheCodeIsLetInAndEveryMessageIsSealedBothWays)
{
    const std::string code = newJoinCode();
    HNetSeal host(true, code), guest(false, code);
    const Handshake h = shake(host, guest);
    ASSERT_EQ(h.hostStep, Step::OPEN);
    ASSERT_EQ(h.guestStep, Step::OPEN);

    Bytes opened;
    // Three bytes, a single one and 2000 go through the same pair of seals, each opened before the
    // next is sealed, because the two ends have to stay in step.
    for (const Bytes& message : {Bytes{1, 2, 3}, Bytes{4}, Bytes(2000, 7)}) {
        const Bytes sealed = guest.seal(message);
        // Sealing adds the tag and nothing more.
        EXPECT_EQ(sealed.size(), message.size() + SEAL_TAG_BYTES);
        ASSERT_TRUE(host.unseal(sealed.data(), sealed.size(), opened));
        EXPECT_EQ(opened, message);
        const Bytes back = host.seal(message);
        ASSERT_TRUE(guest.unseal(back.data(), back.size(), opened));
        EXPECT_EQ(opened, message);
    }
}

TEST(NetSeal, AForgedReplayedOrReflectedMessageIsDroppedAndTheNextTrueOneTaken)
{
    const std::string code = newJoinCode();
    HNetSeal host(true, code), guest(false, code);
    ASSERT_EQ(shake(host, guest).hostStep, Step::OPEN);
    const Bytes first = guest.seal({10, 20, 30});
    Bytes opened;
    ASSERT_TRUE(host.unseal(first.data(), first.size(), opened));

    Bytes forged = guest.seal({11, 21, 31});
    // One flipped bit in the sealed bytes is enough for the host to reject the message.
    forged[1] ^= 1;
    // Sealed by the host for the guest. The host must not open it itself, so the two directions
    // cannot be interchangeable.
    const Bytes ownBack = host.seal({12});
    const Bytes cases[] = {
        forged,                     // changed on its way
        first,                      // taken already: its sequence number is past
        ownBack,                    // the host's own, sent back to it
        Bytes(first.begin(), first.begin() + 3),  // shorter than a MAC
    };
    for (const Bytes& bad : cases)
        EXPECT_FALSE(host.unseal(bad.data(), bad.size(), opened)) << bad.size() << " bytes";
    // The forged one's place is the next: the guest's next message, sent after it, is not.
    const Bytes next = guest.seal({13});
    // The guest has sealed three messages: first, forged and next. The host opened only the first,
    // so the third does not open in place of the second.
    EXPECT_FALSE(host.unseal(next.data(), next.size(), opened)) << "one message is missing from the stream";
}

TEST(NetSeal, AGuestWithoutTheCodeIsTurnedAwayButFromTheLocalNetwork)
{
    const std::string code = newJoinCode();
    // The codeless flag excuses a missing code, not a wrong one: another code is refused even with
    // it set, while an empty one is let in.
    struct Case {
        const char* what;
        std::string guestCode;
        bool        codeless;
        Step        host, guest;
    } cases[] = {
        {"another code", newJoinCode(), false, Step::REFUSED_CODE, Step::REFUSED_CODE},
        {"another code, nearby", newJoinCode(), true, Step::REFUSED_CODE, Step::REFUSED_CODE},
        {"no code, from afar", "", false, Step::REFUSED_CODE, Step::REFUSED_CODE},
        {"no code, nearby", "", true, Step::OPEN, Step::OPEN},
        {"the code, nearby", code, true, Step::OPEN, Step::OPEN},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh pair, because a seal carries the state of its handshake from one
        // take() to the next.
        HNetSeal host(true, code), guest(false, c.guestCode);
        Handshake h = shake(host, guest, c.codeless);
        if (h.guestStep == Step::GOING) {  // the refusal came instead of a challenge
            Bytes none;
            // After the early return from shake(), h.challenge holds the host's refusal, and the
            // guest learns its verdict from it here.
            h.guestStep = guest.take(h.challenge.data(), h.challenge.size(), false, none);
        }
        EXPECT_EQ(h.hostStep, c.host) << c.what;
        EXPECT_EQ(h.guestStep, c.guest) << c.what;
    }
}

TEST(NetSeal, AGuestsCapturedHandshakeOpensNoOtherSession)
{
    const std::string code = newJoinCode();
    HNetSeal host(true, code), guest(false, code);
    const Handshake heard = shake(host, guest);
    ASSERT_EQ(heard.hostStep, Step::OPEN);
    // A stranger replays the guest's words to the same host's next session, same code.
    HNetSeal next(true, code);
    Bytes answer;
    // A replayed join is not refused by itself, as it proves nothing yet. The new host answers
    // with a challenge of its own, and the replay can fail only at the proof.
    EXPECT_EQ(next.take(heard.join.data(), heard.join.size(), false, answer), Step::GOING);
    EXPECT_EQ(next.take(heard.proof.data(), heard.proof.size(), false, answer), Step::REFUSED_CODE)
        << "the host's nonce is new: the old proof does not hold";
}

TEST(NetSeal, AnotherReleaseIsRefusedWithTheHostsReleaseAndProtocolAlone)
{
    HNetSeal host(true, newJoinCode());
    HNetSeal guest(false, "");
    Bytes join = guest.join();
    // The release's text follows the type, the magic and the protocol.
    const std::size_t at = 1 + 4 + 1;
    // The byte at offset 6 is the length of the release, and its text starts at 7.
    ASSERT_EQ(join[at], netRelease().size());
    // This is the text's last character: for a release of five characters the text fills 7 to 11,
    // and 6 + 5 is 11. The length stays the same, so the join is still well formed and differs in
    // its release alone.
    join[at + join[at]] = '9';
    Bytes refusal;
    // Codeless is true, so the guest's missing code cannot be the reason for the refusal.
    EXPECT_EQ(host.take(join.data(), join.size(), true, refusal), Step::REFUSED_BUILD);
    EXPECT_EQ(host.theirs.back(), '9');
    Bytes none;
    EXPECT_EQ(guest.take(refusal.data(), refusal.size(), false, none), Step::REFUSED_BUILD);
    // The refusal carries the bare release, not the longer netBuild() text that begins with it.
    EXPECT_EQ(guest.theirs, netRelease());
    // With a start position of 0, rfind() can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(netBuild().rfind(netRelease(), 0), 0u) << "the build begins with the release";
}

TEST(NetSeal, WhatIsNoStepOfTheHandshakeIsStrange)
{
    const Bytes cases[] = {
        {},
        {0x42, 0x00, 0xff, 0x13},
        {static_cast<uint8_t>(HSealType::JOIN), 1, 2, 3},
        {static_cast<uint8_t>(HSealType::PROOF), 1, 2, 3},
        {1, 0x56, 0x44, 0x52, 0x4e, 2, 0},  // a lockstep's HELLO, without the seal
    };
    for (const Bytes& bytes : cases) {
        // A new host each time, so every case is the first message it hears. That is why a PROOF
        // is out of place here: no join came before it.
        HNetSeal host(true, newJoinCode());
        Bytes answer;
        EXPECT_EQ(host.take(bytes.data(), bytes.size(), true, answer), Step::STRANGE) << bytes.size() << " bytes";
        EXPECT_TRUE(answer.empty()) << "a stranger is not answered";
    }
}

}  // namespace
