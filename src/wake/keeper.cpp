#include "wake/keeper.h"

#include <utility>

namespace wake {

Keeper::Keeper(std::vector<Maker> makers) : makers_(std::move(makers)) {}

void Keeper::wake_at(std::optional<std::int64_t> unix_secs) {
    if (unix_secs == wanted_) return;
    wanted_ = unix_secs;
    if (way_) way_->wake_at(wanted_);
    settle();
}

bool Keeper::take() {
    const bool look = way_ && way_->take();
    settle();
    return look;
}

void Keeper::renew() {
    if (way_) way_->wake_at(wanted_);
    settle();
}

void Keeper::start_over() {
    way_.reset();
    next_ = 0;
    settle();
}

Keeper::Outlook Keeper::outlook() const {
    if (!way_) return next_ < makers_.size() ? Outlook::Trying : Outlook::Cannot;
    return way_->standing() == Way::Standing::Works ? Outlook::Wakes : Outlook::Trying;
}

int Keeper::fd() const { return way_ ? way_->fd() : -1; }

// Moves past the ways that refused, making the next and telling it the instant wanted. Until an
// instant is wanted no way is made (no helper runs for a program with no alarm on).
void Keeper::settle() {
    while (!way_ || way_->standing() == Way::Standing::Refused) {
        way_.reset();
        if (!wanted_) return;
        if (next_ >= makers_.size()) return;
        way_ = makers_[next_++]();
        if (way_ && wanted_) way_->wake_at(wanted_);
    }
}

}  // namespace wake
