#pragma once
// The process-wide picture preview window. Its pictures are decoded off the
// GUI thread, and of several asked for meanwhile the latest is the one shown.

#include <QWidget>

#include <functional>

#include "widgets/PictureViewer.h"

class UIImageViewer : public QWidget {
    Q_OBJECT
public:
    static UIImageViewer* instance();

    // True when the picture at `path` (or, after a rename that matches a common
    // mix-up of ".png" and ".jpg", at its new name) can be read; `readable`
    // receives the path to use, or an empty text. Only files inside the
    // application folder are renamed. It decodes the picture, for as long as
    // that takes: windows open pictures with openFile instead.
    static bool checkImageFile(const QString& path, QString* readable);
    // The same check, for a picture thread: the readable path (empty when
    // there is none) and the picture decoded there, once. `ownCopy` (asked
    // of Utils::isInAppDir on the GUI thread) allows the rename.
    struct Checked {
        QString readable;
        QImage picture;
    };
    static Checked checkedPicture(const QString& path, bool ownCopy);

    // Sizes and centres the window and loads the picture, which shows once
    // it has decoded off the GUI thread; the caller shows the window.
    void showImage(const QString& path);
    // Opens the window on a downloaded picture. With `check`, the picture is
    // first checked and decoded off the GUI thread, and the window is hidden,
    // sized, given it and shown only then; without, it is all done at once
    // and the picture shows when it has decoded. A file that does not read
    // ends in `refused` (while `context` is there) instead, the window left
    // as it was with `check`. A later showImage or openFile replaces this
    // one: nothing of it arrives then, neither its picture nor `refused`.
    void openFile(const QString& path, bool check, QObject* context, std::function<void()> refused);
    // Opens the window, as openFile with `check` does, on what `prepare`
    // makes on a picture thread for a view of the size it is given; a null
    // picture ends in `refused`.
    using Prepare = std::function<PictureViewer::Loaded(const QSize& view)>;
    void openPrepared(Prepare prepare, QObject* context, std::function<void()> refused = {});

    PictureViewer* view() const { return m_view; }

public slots:
    void on_enlarge_btn_clicked();
    void on_lessen_btn_clicked();
    void on_turnright_btn_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    explicit UIImageViewer(QWidget* parent = nullptr);
    // 600 x 540, centred on the desktop, the view laid out for that size.
    void placeWindow();

    PictureViewer* m_view = nullptr;
};
