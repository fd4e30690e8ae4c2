#include "ProcessMicDetect.h"

#include <QAudioDeviceInfo>
#include <QDebug>
#include <QDir>

#include "DevTypes.h"

ProcessMicDetect::ProcessMicDetect(QObject* parent) : QObject(parent)
{
    m_recordTimer.setSingleShot(true);
    connect(&m_recordTimer, &QTimer::timeout, this, [this] {
        stopRecording();
        qDebug() << "stopRecording()";
    });
}

ProcessMicDetect::~ProcessMicDetect()
{
    stopInput();
    if (m_output) {
        m_output->disconnect(this);
        m_output->stop();
        delete m_output;
        m_output = nullptr;
    }
    m_playFile.close();
    removeRecording();
}

QAudioFormat ProcessMicDetect::recordingFormat()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::UnSignedInt);
    return format;
}

QString ProcessMicDetect::recordingPath() const
{
    return m_file ? m_file->fileName() : QString();
}

void ProcessMicDetect::removeRecording()
{
    // The recording is the student's voice: it does not outlive its playback.
    m_file.reset();
}

void ProcessMicDetect::startRecording()
{
    stopInput();
    removeRecording();
    m_recordedBytes = 0;
    m_format = recordingFormat();
    // A file of our own (created exclusively, readable only by us) rather than
    // a fixed name in the shared temporary folder.
    m_file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("perivo-XXXXXX.raw")));
    if (!m_file->open()) {
        // Nothing is recorded, but the page still moves on to its question.
        qDebug() << "cannot create the recording file";
        m_file.reset();
        m_recordTimer.start(devcheck::timings().recording);
        return;
    }

    QAudioFormat format = recordingFormat();
    const QAudioDeviceInfo info = QAudioDeviceInfo::defaultInputDevice();
    if (!info.isFormatSupported(format)) {
        qDebug() << "default format not supported try to use nearest";
        format = info.nearestFormat(format);
    }
    m_format = format;
    m_input = new QAudioInput(format);
    m_recordTimer.start(devcheck::timings().recording);
    m_input->start(m_file.get());
    qDebug() << "record begin!";
}

void ProcessMicDetect::stopRecording()
{
    stopInput();
    emit signalStopRecord();
    qDebug() << "record end!";
}

void ProcessMicDetect::stopInput()
{
    m_recordTimer.stop();
    if (m_input) {
        m_input->stop();
        delete m_input;
        m_input = nullptr;
    }
    if (m_file && m_file->isOpen()) {
        // The recorded size must count what the input wrote last.
        m_file->flush();
        m_recordedBytes = m_file->size();
        m_file->close();
    }
}

bool ProcessMicDetect::startPlaying()
{
    if (!m_file)
        return false;
    m_playFile.setFileName(m_file->fileName());
    if (!m_playFile.open(QIODevice::ReadOnly)) {
        qDebug() << "cannot open the recording for playback";
        return false;
    }
    if (m_playFile.size() == 0) {
        // Nothing came in; an output started on no data never reports its end.
        qDebug() << "empty recording, nothing to play";
        m_playFile.close();
        removeRecording();
        return false;
    }
    const QAudioFormat format = m_format.isValid() ? m_format : recordingFormat();
    const QAudioDeviceInfo info = QAudioDeviceInfo::defaultOutputDevice();
    if (!info.isFormatSupported(format)) {
        qDebug() << "raw audio format not supported by backend, cannot play audio.";
        m_playFile.close();
        removeRecording();
        return false;
    }
    m_output = new QAudioOutput(format);
    connect(m_output, &QAudioOutput::stateChanged, this, &ProcessMicDetect::finishedPlaying);
    m_output->start(&m_playFile);
    qDebug() << "play begin!";
    return true;
}

void ProcessMicDetect::finishedPlaying(QAudio::State state)
{
    // Idle: the recording has been played to its end. Stopped: the output
    // gave up (lost device, error). Either way this playback is over.
    if (state != QAudio::IdleState && state != QAudio::StoppedState)
        return;
    if (!m_output || sender() != m_output)
        return;
    QAudioOutput* output = m_output;
    m_output = nullptr;
    output->disconnect(this);
    output->stop();
    output->deleteLater();
    m_playFile.close();
    removeRecording();
    emit signalPlayEnd();
    qDebug() << "play end!";
}

void ProcessMicDetect::stopPlaying()
{
    // Ended from outside (an answer, a network failure, leaving the page):
    // nobody waits for the end of this playback any more.
    if (m_output) {
        QAudioOutput* output = m_output;
        m_output = nullptr;
        output->disconnect(this);
        output->stop();
        output->deleteLater();
    }
    m_playFile.close();
    removeRecording();
}
