# kobalu_shared: what every layer of the client builds on and what Updater and
# Wardel link too. Qt Core and the platform layer only.
kobalu_layer(kobalu_shared LINK kobalu_platform Qt5::Core Threads::Threads)
# Updater and the logger benchmark include the logger by its bare name.
target_include_directories(kobalu_shared PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/log)

kobalu_layer_sources(kobalu_shared log
  Logger.cpp Logger.h
  DebuggerOutput.cpp DebuggerOutput.h
  LogMask.cpp LogMask.h)
kobalu_layer_sources(kobalu_shared Dump
  DaemonRecord.h
  Daemon.cpp Daemon.h
  CrashDump.cpp CrashDump.h)
kobalu_layer_sources(kobalu_shared Utils
  Utils.cpp Utils.h
  Session.cpp Session.h
  ServiceConfig.cpp ServiceConfig.h
  Md5Helper.cpp Md5Helper.h
  GammaRamp.cpp GammaRamp.h
  ImageCompressor.cpp ImageCompressor.h)
# The interface of the codec module that ImageCompressor loads.
kobalu_layer_sources(kobalu_shared imagecodec
  ImageCodec.h)
