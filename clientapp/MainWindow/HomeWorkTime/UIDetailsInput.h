#pragma once
// The question text editor of the details page, with at most one photo and
// the two actions "添加图片（选填）"/"删除图片" and "添加符号". A large photo
// is re-encoded on a worker thread before it is attached; the window stays
// usable meanwhile.

#include <QImage>
#include <QWidget>
#include <functional>

class QLabel;
class QTextEdit;
namespace outsidepicture {
class Loader;
}

class UIDetailsInput : public QWidget {
    Q_OBJECT
public:
    explicit UIDetailsInput(QWidget* parent = nullptr);

    QString detailText() const;
    QString imagePath() const { return m_imagePath; }
    bool noImage() const { return m_noImage; }
    // True while a chosen photo is still being re-encoded or read.
    bool isPreparingImage() const;

    // Appends the text at the end, wherever the cursor stands.
    void insertSymbol(const QString& symbol);
    void addImage();
    void removeImage();
    // 0: no photo ("添加图片（选填）"); 1: a photo ("删除图片"); other values change nothing.
    void setImageState(int state);
    void clear();

    QTextEdit* editor() const { return m_editor; }
    QLabel* preview() const { return m_preview; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* addImageLabel() const { return m_addImageText; }
    QLabel* addImageIcon() const { return m_addImageIcon; }
    QLabel* addSymbolLabel() const { return m_addSymbolText; }

    // Photos above this size (in KB, length / 1024) are re-encoded, the rest copied.
    static constexpr int kLargePhotoKB = 2048;
    // What answers the file dialog in tests (none: the dialog itself).
    using FileChooser = std::function<QString(QWidget* parent)>;
#ifdef KOBALU_TEST_HOOKS
    // An empty function restores the dialog.
    static void setFileChooser(FileChooser chooser);
#endif

signals:
    void sigAddSymbol();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString prepareCopy(const QString& source);
    // The preview: the picture within 100 high, on a label of `size`.
    struct Preview {
        QImage picture;
        QSize size;
    };
    // Runs off the GUI thread.
    static Preview previewOf(const QImage& picture);
    void showPreview(Preview preview);

    QTextEdit* m_editor;
    QLabel* m_preview;
    QLabel* m_hint;
    QLabel* m_addImageIcon;
    QLabel* m_addImageText;
    QLabel* m_addSymbolIcon;
    QLabel* m_addSymbolText;
    QString m_imagePath;
    bool m_noImage = true;
    bool m_preparing = false;
    // Counts clear() calls, so a photo that finished re-encoding after the
    // editor was emptied is not attached to the next question.
    int m_generation = 0;
    outsidepicture::Loader* m_checking;
};
