/*
 * The AAC encoder core's interface: the status every set-up function of the
 * core returns. The core's records and entry points join this header as the
 * modules that define them are built.
 */
#ifndef QAST_CODEC_AACENC_AACENC_CORE_H
#define QAST_CODEC_AACENC_AACENC_CORE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Core statuses: signed 32-bit values, 0 for success. A module set-up
 * returns aacencStatusPrimitiveFailed when a primitive's size query or
 * initialisation fails. aacencStatusSbrRange is the SBR parameter check's
 * own code for a rate or channel count out of range. */
enum {
  aacencStatusOk = 0,
  aacencStatusPrimitiveFailed = 3,
  aacencStatusNullPointer = 5,
  aacencStatusBadParam = 8,
  aacencStatusSbrRange = 9,
  aacencStatusSbrSetup = 10
};

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
