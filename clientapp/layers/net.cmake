# kobalu_net: the HTTP layer and the one cookie jar. Qt Core and Network only.
kobalu_layer(kobalu_net LINK kobalu_shared Qt5::Network)

kobalu_layer_sources(kobalu_net NetWorkLayer
  NetWork.cpp NetWork.h
  NetworkCookie.cpp NetworkCookie.h)
