#pragma once
// The glass background behind the main window's content and the assistant panel: a diagonal
// gradient of the palette's two background colours with three soft glows (no blur: the
// softness is the glows' own fade). Every size and position is a fraction of the widget's.
#include <QWidget>

class NenKinh : public QWidget {
    Q_OBJECT
public:
    explicit NenKinh(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
