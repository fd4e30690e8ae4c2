#pragma once
// The camera page: the cameras in a combo box, the chosen one in a small
// viewfinder, and whether it became ready for capture.

#include <QCameraViewfinder>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "DevTypes.h"
#include "ProcessNetwork.h"

// An opened camera. Qt's camera starts asynchronously, so readiness may come
// some time after opening.
class CameraHandle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isReady() const = 0;
    virtual void stop() = 0;

signals:
    void readyChanged(bool ready);
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual QStringList cameras() = 0;  // descriptions, in the system's order
    virtual CameraHandle* open(int index, QCameraViewfinder* viewfinder) = 0;

    static CameraBackend& instance();
    static void setInstance(CameraBackend* replacement);
};

class TestDevCameraUI : public QWidget {
    Q_OBJECT
public:
    explicit TestDevCameraUI(QWidget* parent = nullptr);
    ~TestDevCameraUI() override;

    void startCameraOption();

    QString statusText() const { return m_status->text(); }
    QComboBox* comboBox() const { return m_combo; }
    QPushButton* nextButton() const { return m_next; }
    CameraHandle* openCamera() const { return m_camera; }
    ProcessNetwork* networkBar() const { return m_frame.network; }

signals:
    void sigNextStack(ExceptionType, StackType);
    void sigAbnormalNetwork(ExceptionType, StackType);

public slots:
    void nextStep();
    void updateCamreaInfo(int index);
    void displayCameraError();

private:
    void saveCameraName();
    void cameraReady();

    TestPageFrame m_frame;
    QLabel* m_status;
    QWidget* m_viewfinderBox;
    QCameraViewfinder* m_viewfinder;
    QComboBox* m_combo;
    QPushButton* m_next;
    CameraHandle* m_camera = nullptr;
    QTimer m_readyTimer;
};
