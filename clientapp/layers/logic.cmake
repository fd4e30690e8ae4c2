# kobalu_logic: every request of the service, from its builder to its typed
# reply signal, the records and the JSON reader; the file transfer and the echo
# socket, which read the service's JSON into those records. No widgets.
kobalu_layer(kobalu_logic LINK kobalu_net PkgConfig::JSONCPP)

kobalu_layer_sources(kobalu_logic BusinessLogicLayer
  NetMessage.h
  Records.h
  Requests.cpp Requests.h
  JsonParse.cpp JsonParseRecords.cpp JsonParse.h
  SubmitReply.cpp SubmitReply.h
  BusinessLogicManager.cpp BusinessLogicManager.h
  BusinessLogicManager_Course.cpp
  BusinessLogicManager_Question.cpp
  BusinessLogicManager_Room.cpp
  BusinessLogicManager_Tutor.cpp
  Bridge.cpp Bridge.h)
kobalu_layer_sources(kobalu_logic NetWorkLayer
  FileTransfer.cpp FileTransfer.h)
# The echo socket is a library of its own on top of the layer: only the pages
# after a login open it, and with it comes Qt WebSockets (see ui.cmake).
kobalu_layer(kobalu_echo LINK kobalu_logic Qt5::WebSockets)
set_target_properties(kobalu_echo PROPERTIES POSITION_INDEPENDENT_CODE ON)
kobalu_layer_sources(kobalu_echo Socket
  EchoFormats.h
  SslEchoWebSocket.cpp SslEchoWebSocket.h)
kobalu_layer_sources(kobalu_logic Utils
  ApiLog.cpp ApiLog.h)
