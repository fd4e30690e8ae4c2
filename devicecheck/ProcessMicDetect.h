#pragma once
// Records the default recording device into a private temporary file and
// plays the recording back on the default playback device.

#include <QAudio>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioOutput>
#include <QFile>
#include <QObject>
#include <QTemporaryFile>
#include <QTimer>
#include <memory>

class ProcessMicDetect : public QObject {
    Q_OBJECT
public:
    explicit ProcessMicDetect(QObject* parent = nullptr);
    ~ProcessMicDetect() override;

    static QAudioFormat recordingFormat();

    void startRecording();
    // False when nothing can be played; no end of playback is reported then.
    bool startPlaying();
    // Ends a recording without reporting it.
    void stopInput();
    void stopPlaying();

    bool isRecording() const { return m_input != nullptr; }
    bool isPlaying() const { return m_output != nullptr; }
    // The file of the current recording; empty when there is none.
    QString recordingPath() const;
    // Bytes of the last recording, kept after the file is gone.
    qint64 recordedBytes() const { return m_recordedBytes; }
    // The format the last recording was made in (the device's nearest when it
    // lacks ours); playback uses the same, or the samples would be misread.
    QAudioFormat recordedFormat() const { return m_format; }

signals:
    void signalStopRecord();
    void signalPlayEnd();

public slots:
    void stopRecording();
    void finishedPlaying(QAudio::State state);

private:
    void removeRecording();

    std::unique_ptr<QTemporaryFile> m_file;
    QFile m_playFile;
    QAudioInput* m_input = nullptr;
    QAudioOutput* m_output = nullptr;
    QTimer m_recordTimer;
    qint64 m_recordedBytes = 0;
    QAudioFormat m_format;
};
