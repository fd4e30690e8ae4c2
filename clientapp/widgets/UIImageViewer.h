#pragma once
// The process-wide picture preview window.

#include <QWidget>

class PictureViewer;

class UIImageViewer : public QWidget {
    Q_OBJECT
public:
    static UIImageViewer* instance();

    // True when the picture at `path` (or, after a rename that matches a common
    // mix-up of ".png" and ".jpg", at its new name) can be read; `readable`
    // receives the path to use, or an empty text. Only files inside the
    // application folder are renamed.
    static bool checkImageFile(const QString& path, QString* readable);

    // Sizes and centres the window and loads the picture; the caller shows it.
    void showImage(const QString& path);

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

    PictureViewer* m_view = nullptr;
};
