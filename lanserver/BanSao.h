#pragma once
// A value that one thread publishes whole and others read: readers get a shared, immutable
// copy, so a value being replaced is never seen half-written and a reader's copy stays valid
// after the writer has moved on.
#include <memory>
#include <mutex>
#include <utility>

template <typename T> class BanSao {
public:
    void dat(T giaTri) {
        std::shared_ptr<const T> moi = std::make_shared<const T>(std::move(giaTri));
        std::shared_ptr<const T> cu;
        {
            const std::lock_guard khoa(khoa_);
            cu = std::exchange(giaTri_, std::move(moi));
        }
        // `cu` is released here, outside the lock.
    }

    void xoa() {
        std::shared_ptr<const T> cu;
        {
            const std::lock_guard khoa(khoa_);
            cu = std::exchange(giaTri_, nullptr);
        }
    }

    // The current value, or nullptr while none has been published.
    std::shared_ptr<const T> lay() const {
        const std::lock_guard khoa(khoa_);
        return giaTri_;
    }

private:
    mutable std::mutex khoa_;
    std::shared_ptr<const T> giaTri_;
};
