// The paced send queue's statistics log: one line of 38 values every 100 ms,
// written to a file below a header when "qast.dqlogging.enable" is "true".
#define LOG_TAG "DeferredQueue"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <iomanip>
#include <sstream>
#include <string>

#include <utils/Log.h>
#include <utils/SystemPath.h>

#include "media/DeferredQueue.h"

namespace norla {
namespace qast {

namespace {

const char kLogFolder[] = "/logs/";

const char kHeader[] =
    "tv_sec mSendErr mExpiredErr mQvfErr mQueLen mBlockedErr"
    " mBudgetErr mBpsRate mBpsBudget mTfxOutBps mTfxInBps mBurstErr mTfxCredits mTurnaroundErr"
    " mBurstAvgTot mBurstAvgNum mBurstZero mBurstMax mBurstMin"
    " mParseErr mUnknownPayloadIn mUnknownPayloadOut mH264PayloadIn mH264PayloadOut"
    " mBlockedEventCnt mBlockedEventLen mBlockedEventDur mBlockedEventMaxLen mBlockedEventMaxDur"
    " mTxCnt mTxBwTemp mTxBw mTtlAvg"
    " mRxCnt mRxBwTemp mRxMaxNread mRxBw "
    " mSeqReordering ";

// The whole line in one call, so a reader never sees half of it; a short or
// failed write is ignored, as any write error of the log.
void writeLine(int fd, const std::string& line) {
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
}

// The file at name, below the system root, or -1. The name is predictable
// and the folder may be writable by others: a link or anything but a plain
// file of our own is left alone, and nothing blocks on a FIFO.
int openLogFile(const std::string& name) {
  const android::String8 path = android::systemPath(name.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0640);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_uid != geteuid() || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string getlogname(const std::string& prefix) { return getlogname(prefix, time(nullptr)); }

std::string getlogname(const std::string& prefix, time_t t) {
  char text[200];
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) {
    ALOGE("localtime() failed! Log files may get overwritten");
    snprintf(text, sizeof(text), "Time_Unknown");
  } else {
    strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
  }
  return std::string(kLogFolder) + prefix + text;
}

void DeferredQueue::initThreadLog() {
  std::ostringstream prefix;
  prefix << "dq-" << 0 << "-";
  mLogName = getlogname(prefix.str());
  if (!mCfgEnableLogs || mLogFd >= 0) return;
  mLogFd = openLogFile(mLogName);
  if (mLogFd < 0) {
    ALOGE("Unable to open log file %s", mLogName.c_str());
    return;
  }
  writeLine(mLogFd, std::string(kHeader) + "\n");
}

void DeferredQueue::updateThreadLog(const timeval& t) {
  Stats& s = mStats;
  std::ostringstream line;
  line << std::fixed << std::setprecision(6);

  // Only the first column tells the date.
  timeval wall;
  gettimeofday(&wall, nullptr);
  line << double(wall.tv_sec) + double(wall.tv_usec) / 1e6;

  int queued;
  {
    android::Mutex::Autolock l(mQueueLock);
    queued = mQueLen;
  }
  int32_t credits;
  {
    android::Mutex::Autolock l(mCreditLock);
    credits = mTfxCredits;
  }
  line << ' ' << s.sendErr << ' ' << s.expiredErr << ' '
       << s.qvfErr.load(std::memory_order_relaxed) << ' ' << queued << ' ' << s.blockedErr << ' '
       << s.budgetErr << ' ' << mBpsRate << ' ' << mBpsBudget << ' '
       << mTfxOut.bps.load(std::memory_order_relaxed) << ' '
       << mTfxIn.bps.load(std::memory_order_relaxed) << ' ' << s.burstErr << ' ' << credits << ' '
       << s.turnaroundErr;

  line << ' ' << s.burstAvgTot << ' ' << s.burstAvgNum << ' ' << s.burstZero << ' '
       << s.burstMax << ' ' << s.burstMin;
  s.burstAvgTot = 0;
  s.burstAvgNum = 0;
  s.burstZero = 0;
  s.burstMax = 0;
  s.burstMin = 0;

  line << ' ' << s.parseErr << ' ' << s.unknownPayloadIn << ' ' << s.unknownPayloadOut << ' '
       << s.h264PayloadIn.load(std::memory_order_relaxed) << ' ' << s.h264PayloadOut << ' '
       << s.blockedEventCnt << ' ' << s.blockedEventLen << ' ' << s.blockedEventDur << ' '
       << s.blockedEventMaxLen << ' ' << s.blockedEventMaxDur;

  const double elapsed = diffTime(t, s.intervalStart);
  s.txBw = double(s.txBwTemp) * 8 / elapsed;
  s.ttlAvg = s.txCnt > 0 ? s.latencySum / double(s.txCnt) : 0;
  s.latencySum = 0;
  line << ' ' << s.txCnt << ' ' << s.txBwTemp << ' ' << s.txBw << ' ' << s.ttlAvg;
  s.txCnt = 0;
  s.txBwTemp = 0;
  s.intervalStart = t;

  s.rxBw = double(s.rxBwTemp) * 8 / elapsed;
  line << ' ' << s.rxCnt << ' ' << s.rxBwTemp << ' ' << s.rxMaxNread << ' ' << s.rxBw;
  s.rxCnt = 0;
  s.rxBwTemp = 0;
  s.rxMaxNread = 0;
  s.rxBw = 0;

  line << ' ' << s.seqReordering << ' ';

  if (mCfgEnableLogs && mLogFd >= 0) {
    line << '\n';
    writeLine(mLogFd, line.str());
  }
}

}  // namespace qast
}  // namespace norla
