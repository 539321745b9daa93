/*
 * Translates a key code and modifier bits through two tables into a desktop combination and a Qt
 * one, then listens for both. A press caught by the grab or by the event filter ends in chay(),
 * which queues the action. A key code missing from the table yields neither form, so the object is
 * built but nothing is listened for.
 */
#include "app/PhimTat.h"

#include "app/NhatKy.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <atomic>

namespace {

// The key codes of the combination's key, with the X11 keysym and the Qt key of the same key.
struct Phim {
    std::uint32_t ma;
    std::uint32_t keysym;
    int qt;
};

constexpr Phim cacPhim[] = {
    {0, 'a', Qt::Key_A},  {1, 's', Qt::Key_S},      {2, 'd', Qt::Key_D},  {3, 'f', Qt::Key_F},  {4, 'h', Qt::Key_H},
    {5, 'g', Qt::Key_G},  {6, 'z', Qt::Key_Z},      {7, 'x', Qt::Key_X},  {8, 'c', Qt::Key_C},  {9, 'v', Qt::Key_V},
    {11, 'b', Qt::Key_B}, {12, 'q', Qt::Key_Q},     {13, 'w', Qt::Key_W}, {14, 'e', Qt::Key_E}, {15, 'r', Qt::Key_R},
    {16, 'y', Qt::Key_Y}, {17, 't', Qt::Key_T},     {18, '1', Qt::Key_1}, {19, '2', Qt::Key_2}, {20, '3', Qt::Key_3},
    {21, '4', Qt::Key_4}, {22, '6', Qt::Key_6},     {23, '5', Qt::Key_5}, {25, '9', Qt::Key_9}, {26, '7', Qt::Key_7},
    {28, '8', Qt::Key_8}, {29, '0', Qt::Key_0},     {31, 'o', Qt::Key_O}, {32, 'u', Qt::Key_U}, {34, 'i', Qt::Key_I},
    {35, 'p', Qt::Key_P}, {37, 'l', Qt::Key_L},     {38, 'j', Qt::Key_J}, {40, 'k', Qt::Key_K}, {45, 'n', Qt::Key_N},
    {46, 'm', Qt::Key_M}, {49, ' ', Qt::Key_Space},
};

// The modifier bits of the combination; any other bit is dropped.
struct BoTro {
    std::uint32_t bit;
    quint32 heThong;
    Qt::KeyboardModifier qt;
};

constexpr BoTro cacBoTro[] = {
    {0x100, KeyModifier::Super, Qt::MetaModifier},
    {0x200, KeyModifier::Shift, Qt::ShiftModifier},
    {0x800, KeyModifier::Alt, Qt::AltModifier},
    {0x1000, KeyModifier::Control, Qt::ControlModifier},
};

// The codes have gaps (10 and 24, for example), so entries are searched by value, not indexed.
// Null means the key is unknown.
const Phim* timPhim(std::uint32_t ma) {
    for (const Phim& p : cacPhim)
        if (p.ma == ma) return &p;
    return nullptr;
}

// Incremented before use, so the first id is 1; being atomic, it gives distinct ids even to
// objects built on different threads.
std::atomic<std::uint32_t> dem{0};

}  // namespace

// For example, 15 with 0x1800 gives keysym 'r' with Alt and Control, since 0x1800 is 0x800 +
// 0x1000.
std::optional<GlobalHotKey::Combination> PhimTat::toHopHeThong(std::uint32_t maPhim, std::uint32_t boTro) {
    const Phim* p = timPhim(maPhim);
    if (!p) return std::nullopt;
    GlobalHotKey::Combination c;
    c.keysym = p->keysym;
    for (const BoTro& b : cacBoTro)
        if (boTro & b.bit) c.modifiers |= b.heThong;
    return c;
}

std::optional<PhimTat::PhimQt> PhimTat::toHopQt(std::uint32_t maPhim, std::uint32_t boTro) {
    const Phim* p = timPhim(maPhim);
    if (!p) return std::nullopt;
    PhimQt q;
    q.phim = p->qt;
    for (const BoTro& b : cacBoTro)
        if (boTro & b.bit) q.boTro |= b.qt;
    return q;
}

PhimTat::PhimTat(std::uint32_t maPhim, std::uint32_t boTro, std::function<void()> viec,
                 std::unique_ptr<GlobalHotKey> heThong)
    : viec_(std::move(viec)), phimQt_(toHopQt(maPhim, boTro)), heThong_(std::move(heThong)), id_(++dem) {
    const auto toHop = toHopHeThong(maPhim, boTro);
    if (heThong_ && toHop) toanCuc_ = heThong_->grab(*toHop, [this] { chay(); });
    if (!toanCuc_ && phimQt_) qCInfo(nhatKyApp) << "Hot key: no global grab, only the program's own windows hear it";
    // Installed even when the grab succeeded, and only when phimQt_ has a value, which eventFilter
    // relies on when it dereferences it.
    if (phimQt_ && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

PhimTat::~PhimTat() {
    // The grab goes first, so no press arrives for an object half gone.
    heThong_.reset();
}

// Queued with this as context, so the action runs later from the object's own event loop, not
// inside the grab callback or the filter, and is dropped if the object is destroyed first.
void PhimTat::chay() {
    QMetaObject::invokeMethod(
        this, [this] { viec_(); }, Qt::QueuedConnection);
}

bool PhimTat::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return QObject::eventFilter(obj, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    // Other modifier flags, such as the keypad one, are masked out; an extra Shift still prevents
    // a match.
    constexpr Qt::KeyboardModifiers xet = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (k->key() != phimQt_->phim || (k->modifiers() & xet) != phimQt_->boTro) return QObject::eventFilter(obj, e);
    if (e->type() == QEvent::ShortcutOverride) {
        // Keeps a shortcut of a window from taking the combination first.
        e->accept();
        return true;
    }
    // Repeats of a held key are swallowed too, but do not run the action again.
    if (!k->isAutoRepeat()) chay();
    return true;
}
