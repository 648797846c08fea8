#include "app/base/SafetyNotice.h"

#include <mutex>
#include <vector>

namespace Quillon {

namespace {

// Notices are rare (a few per run at most); a bound keeps a fault repeating
// without a window from growing the list.
constexpr std::size_t kMaxWaitingNotices = 16;

struct NoticeState {
    std::mutex lock;
    SafetyNoticeSink sink;
    std::vector<SafetyNotice> waiting;
};

NoticeState& State() {
    static NoticeState state;
    return state;
}

} // namespace

void SetSafetyNoticeSink(SafetyNoticeSink sink) {
    NoticeState& state = State();
    std::vector<SafetyNotice> waiting;
    SafetyNoticeSink installed;
    {
        std::lock_guard lock(state.lock);
        state.sink = std::move(sink);
        if (!state.sink) {
            return;
        }
        waiting.swap(state.waiting);
        installed = state.sink;
    }
    for (const SafetyNotice& notice : waiting) {
        installed(notice);
    }
}

void PostSafetyNotice(SafetyNotice notice) {
    NoticeState& state = State();
    SafetyNoticeSink sink;
    {
        std::lock_guard lock(state.lock);
        if (!state.sink) {
            if (state.waiting.size() < kMaxWaitingNotices) {
                state.waiting.push_back(std::move(notice));
            }
            return;
        }
        sink = state.sink;
    }
    // Called outside the lock: a sink may post again or take its time.
    sink(notice);
}

std::wstring SafetyNoticeText(const SafetyNotice& notice, const std::wstring& message) {
    return notice.detail.empty() ? message : message + L"\n" + notice.detail;
}

} // namespace Quillon
