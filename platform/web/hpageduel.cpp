// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/hpageduel.h"

#include <emscripten.h>

// The duel the page asks for: 1 host, 2 guest, 0 none; where holds the room's link.
EM_JS(int, pageDuelRole, (char* where, int size), {
    const duel = Module['page']['duel'];
    if (!duel)
        return 0;
    stringToUTF8(duel['where'], where, size);
    return duel['host'] ? 1 : 2;
});

// The link's next news: the length of a message copied to bytes (at most size, the rest
// cut, so that the reader refuses it), or one of these.
constexpr int NEWS_OPEN   = -1;  // the other page is there
constexpr int NEWS_CLOSED = -2;  // it has gone
constexpr int NEWS_NONE   = -3;
constexpr int NEWS_FAILED = -4;  // no other page can come, which the page has said
EM_JS(int, pageDuelNews, (uint8_t* bytes, int size), {
    const news = Module['page']['duel']['news']();
    if (news === null)
        return -3;
    if (news === 'open')
        return -1;
    if (news === 'closed')
        return -2;
    if (news === 'failed')
        return -4;
    const length = Math.min(news.length, size);
    HEAPU8.set(news.subarray(0, length), bytes);
    return length;
});

EM_JS(void, pageDuelSend, (const uint8_t* bytes, int size), {
    Module['page']['duel']['send'](HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, pageDuelRelease, (), { Module['page']['duel']['release'](); });
EM_JS(void, pageDuelDrop, (), { Module['page']['duel']['drop'](); });
EM_JS(void, pageDuelSay, (const char* sentence), { Module['page']['duel']['say'](UTF8ToString(sentence)); });

HPageDuel* HPageDuel::startAsAsked(uint32_t (*clock)())
{
    char where[512] = {};
    const int role = pageDuelRole(where, sizeof where);
    if (role == 0)
        return nullptr;
    return new HPageDuel(role == 1, clock, where);
}

HPageDuel::HPageDuel(bool host, uint32_t (*clock)(), const std::string& where)
    : lockstep(host, *this, clock, where)
{
}

HLockstep::Pass HPageDuel::pass(const HFrameSteps& steps, bool seen)
{
    for (int news; (news = pageDuelNews(inbox, sizeof inbox)) != NEWS_NONE;) {
        if (news == NEWS_OPEN)
            lockstep.connected();
        else if (news == NEWS_CLOSED)
            lockstep.lost();
        else if (news == NEWS_FAILED)
            lockstep.abandon();
        else
            lockstep.received(inbox, static_cast<std::size_t>(news));
    }
    return lockstep.pass(steps, seen);
}

void HPageDuel::send(const std::vector<uint8_t>& message)
{
    pageDuelSend(message.data(), static_cast<int>(message.size()));
}

void HPageDuel::release()
{
    pageDuelRelease();
}

void HPageDuel::drop()
{
    pageDuelDrop();
}

void HPageDuel::say(const std::string& sentence)
{
    pageDuelSay(sentence.c_str());
}
