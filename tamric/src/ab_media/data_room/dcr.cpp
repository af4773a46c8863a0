/*
 * Compiles the room document's template members, so files including the header only link them.
 */
#include "ab_media/data_room/dcr.h"

#include "media_common/data_room_document_impl.h"

template struct tamric::media_common::Dcr<tamric::ab_media::AbMediaFamily>;
