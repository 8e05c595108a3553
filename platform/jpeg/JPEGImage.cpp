// JPEG pictures: whole-file load, header at load, one shared decode per file data.
#include "platform/jpeg/JPEGImage.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/jpeg/DecodeScheduler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Guard.h"
#include "platform/jpeg/FileRead.h"

namespace platform {

// What a decode on a worker hands back.
struct TDecodeOutcome {
  // The file's bytes while the decode may need them. A decode after which nothing can need
  // them frees them as it ends; one cancelled, or failed other than with libjpeg's error,
  // gives them back.
  std::shared_ptr<const std::vector<unsigned char>> bytes;
  DecodedPixels pixels;
  std::optional<int> error;     // libjpeg's fatal error, kept for good
  std::exception_ptr failure;   // anything else but running out of memory, reported once
};

// A picture's place in the list of ended decodes (TEndedDecodes), shared with the end hooks of
// its decodes, which may run after the picture is gone. Both fields are the list's, under its
// lock.
struct TEndedEntry {
  TJPEGImage::TData* data = nullptr;  // null once the picture is gone
  bool queued = false;
};

void ForgetEnded(TEndedEntry& entry) noexcept;

// Shared by a picture and its clones. Only the thread that draws touches it; a decode on a
// worker reaches nothing here but its outcome, and the list of ended decodes.
struct TJPEGImage::TData {
  // The file's bytes; null once nothing can need them (see DecodeAhead).
  std::shared_ptr<const std::vector<unsigned char>> bytes;
  std::size_t size = 0;
  JpegHeader header;
  // The decode, covering decodedWidth × decodedHeight from the top-left, or its error.
  DecodedPixels image;
  bool decoded = false;
  int decodedWidth = 0;
  int decodedHeight = 0;
  std::optional<int> error;
  std::exception_ptr failure;
  // The decode ran out of memory even alone: kept for good, as an error of the file is.
  bool outOfMemory = false;
  int decodeCount = 0;
  // Called on the drawing thread when the decode on its way ends (see WhenDecoded).
  std::function<void()> onDecoded;
  // No draw of the picture or its clones asks for more than this part.
  int limitWidth = std::numeric_limits<int>::max();
  int limitHeight = std::numeric_limits<int>::max();
  // The decode on its way, and what it covers.
  TDecodeScheduler* scheduler = nullptr;
  std::shared_ptr<TDecodeScheduler::TTicket> ticket;
  std::shared_ptr<TDecodeOutcome> outcome;
  int pendingWidth = 0;
  int pendingHeight = 0;
  // Made with the first decode.
  std::shared_ptr<TEndedEntry> ended;

  TData() = default;
  TData(const TData&) = delete;
  TData& operator=(const TData&) = delete;
  // A decode still waiting never starts; a running one is cancelled and not waited for, so
  // that the window goes at once: it ends on its own, holding only its outcome and the bytes.
  ~TData() {
    if (ticket) scheduler->Abandon(*ticket);
    if (ended) ForgetEnded(*ended);
  }
};

namespace {

// Whether the kept decode covers width × height from the top-left.
bool Covers(const TJPEGImage::TData& data, int width, int height) {
  return data.decoded && data.decodedWidth >= std::min(width, data.header.width) &&
         data.decodedHeight >= std::min(height, data.header.height);
}

// Whether a decode of width × height leaves nothing that a later draw could need the file for.
bool Final(const TJPEGImage::TData& data, int width, int height) {
  return (width >= data.header.width && height >= data.header.height) ||
         (width >= data.limitWidth && height >= data.limitHeight);
}

// On the drawing thread, once a decode of the data has ended. What onDecoded does may end the
// picture: nothing of it is touched after the call.
void Decoded(TJPEGImage::TData& data) {
  if (!data.onDecoded) return;
  const std::function<void()> onDecoded = std::exchange(data.onDecoded, nullptr);
  Guarded(onDecoded);
}

// The decodes that ended, handed to the drawing thread: a worker adds the picture to the list
// under its lock and rings the wake of the thread's event loop. Only the list's lock carries
// anything across threads. The list holds a living picture at most once and a gone one not at
// all; while no event loop runs the wake, nothing empties it, and nothing is added.
class TEndedDecodes {
 public:
  // Never freed, so that a worker still ending while the program exits finds it.
  static TEndedDecodes& Instance() {
    static auto* const instance = new TEndedDecodes;
    return *instance;
  }
  // On the drawing thread: its event loop hears of ended decodes from now on, if one runs.
  void Watch() {
    {
      std::lock_guard lock(FLock);
      if (FWatched) return;
    }
    std::unique_ptr<TWakePeer> wake;
    try {
      wake = Backend().NewWake([this] { Drain(); }, [this] { Unwatch(); });
    } catch (...) {
      return;  // untold, a frame shows at the next tick that finds it decoded
    }
    if (!wake) return;
    // The wake of an application that ended goes here, under the lock that ringing takes.
    std::lock_guard lock(FLock);
    FWake = std::move(wake);
    FWatched = true;
  }
  // On any thread; must not throw.
  void Add(const std::shared_ptr<TEndedEntry>& entry) noexcept {
    std::lock_guard lock(FLock);
    if (!FWatched || entry->data == nullptr || entry->queued) return;
    try {
      FEnded.push_back(entry);
    } catch (const std::bad_alloc&) {
      return;  // the frame then shows at the next tick that finds it decoded
    }
    entry->queued = true;
    FWake->Ring();
  }
  // On the drawing thread, as the picture goes.
  void Forget(TEndedEntry& entry) noexcept {
    std::lock_guard lock(FLock);
    entry.data = nullptr;
    if (!std::exchange(entry.queued, false)) return;
    std::erase_if(FEnded, [&entry](const auto& queued) { return queued.get() == &entry; });
  }
  // How many pictures wait for their decode's end to be told.
  std::size_t Queued() {
    std::lock_guard lock(FLock);
    return FEnded.size();
  }

 private:
  void Drain() {
    std::vector<std::shared_ptr<TEndedEntry>> ended;
    {
      std::lock_guard lock(FLock);
      ended.swap(FEnded);
      for (const auto& entry : ended) entry->queued = false;
    }
    // A picture that one of these calls ends is gone from its entry before the next is read;
    // only this thread ends pictures.
    for (const auto& entry : ended)
      if (entry->data != nullptr) Decoded(*entry->data);
  }
  // The application goes, and its event loop with it.
  void Unwatch() noexcept {
    std::lock_guard lock(FLock);
    FWatched = false;
    for (const auto& entry : FEnded) entry->queued = false;
    FEnded.clear();
  }

  std::mutex FLock;
  std::vector<std::shared_ptr<TEndedEntry>> FEnded;
  bool FWatched = false;
  std::unique_ptr<TWakePeer> FWake;
};

// Queues a decode of width × height from the top-left.
void Submit(TJPEGImage::TData& data, int width, int height) {
  auto outcome = std::make_shared<TDecodeOutcome>();
  outcome->bytes = data.bytes;
  const bool final = Final(data, width, height);
  TDecodeScheduler& scheduler = TDecodeScheduler::Default();
  TEndedDecodes::Instance().Watch();
  if (!data.ended) {
    data.ended = std::make_shared<TEndedEntry>();
    data.ended->data = &data;
  }
  // Nothing of the picture changes until the scheduler has taken the decode, which can fail.
  auto ticket = scheduler.Submit(
      JpegWorkingMemory(data.header),
      [outcome, width, height, final](const std::atomic<bool>& cancelled) {
        try {
          outcome->pixels = DecodeJpeg(*outcome->bytes, width, height, &cancelled);
        } catch (const EDecodeCancelled&) {
          return;
        } catch (const EJPEG& e) {
          outcome->error = e.Code();
        } catch (const std::bad_alloc&) {
          throw;  // the scheduler runs it again alone, or tells it ran out of memory
        } catch (...) {
          outcome->failure = std::current_exception();
          return;
        }
        if (final) outcome->bytes.reset();
      },
      [entry = data.ended] { TEndedDecodes::Instance().Add(entry); });
  if (final) data.bytes.reset();  // the decode holds the only reference and frees it
  data.scheduler = &scheduler;
  data.ticket = std::move(ticket);
  data.outcome = std::move(outcome);
  data.pendingWidth = width;
  data.pendingHeight = height;
  ++data.decodeCount;
}

enum class TCollected { Nothing, Decode, Withdrawn };

// Takes over the decode on its way once it has ended. Never throws: what went wrong is kept
// for the next draw to throw.
TCollected Collect(TJPEGImage::TData& data) {
  if (!data.ticket || !data.scheduler->Finished(*data.ticket)) return TCollected::Nothing;
  const bool completed = data.scheduler->Completed(*data.ticket);
  std::shared_ptr<TDecodeOutcome> outcome = std::move(data.outcome);
  const std::shared_ptr<TDecodeScheduler::TTicket> ticket = std::move(data.ticket);
  if (outcome->bytes) data.bytes = std::move(outcome->bytes);
  if (!completed) return TCollected::Withdrawn;
  if (data.scheduler->OutOfMemory(*ticket)) {
    data.outOfMemory = true;
    data.bytes.reset();
    return TCollected::Decode;
  }
  if (outcome->failure) {
    data.failure = outcome->failure;
    return TCollected::Decode;
  }
  if (outcome->error) {
    data.error = outcome->error;
  } else {
    const int width = outcome->pixels.width;
    const int height = outcome->pixels.height;
    data.image = width > 0 && height > 0 ? std::move(outcome->pixels) : DecodedPixels{};
    data.decoded = true;
    data.decodedWidth = width;
    data.decodedHeight = height;
  }
  // An error is kept for good, and so is a decode of all that can be asked for.
  if (data.error || Final(data, data.decodedWidth, data.decodedHeight)) data.bytes.reset();
  return TCollected::Decode;
}

}  // namespace

void ForgetEnded(TEndedEntry& entry) noexcept { TEndedDecodes::Instance().Forget(entry); }

std::size_t TJPEGImage::EndedDecodesQueued() { return TEndedDecodes::Instance().Queued(); }

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return FData ? FData->header.width : 0; }
int TJPEGImage::Height() const { return FData ? FData->header.height : 0; }
bool TJPEGImage::Empty() const { return FData == nullptr; }

const JpegHeader& TJPEGImage::Header() const {
  static const JpegHeader none;
  return FData ? FData->header : none;
}

std::size_t TJPEGImage::DataSize() const { return FData ? FData->size : 0; }
bool TJPEGImage::HoldsFileData() const {
  if (!FData) return false;
  if (FData->bytes) return true;
  if (!FData->ticket) return false;
  // A decode that has ended no longer touches its outcome.
  return !FData->scheduler->Finished(*FData->ticket) || FData->outcome->bytes != nullptr;
}
int TJPEGImage::DecodeCount() const { return FData ? FData->decodeCount : 0; }

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto copy = std::make_unique<TJPEGImage>();
  copy->FData = FData;
  return copy;
}

bool TJPEGImage::SameAs(const TGraphic& other) const {
  const auto* jpeg = dynamic_cast<const TJPEGImage*>(&other);
  return jpeg != nullptr && FData != nullptr && jpeg->FData == FData;
}

void TJPEGImage::LoadFromFile(const std::string& fileName) {
  auto data = std::make_shared<TData>();
  data->bytes = std::make_shared<const std::vector<unsigned char>>(ReadWholeFile(fileName, kJpegMaxFileSize));
  data->size = data->bytes->size();
  if (!data->bytes->empty()) data->header = ReadJpegHeader(*data->bytes);
  FData = std::move(data);
}

void TJPEGImage::DecodeAhead(int maxWidth, int maxHeight) {
  if (!FData || maxWidth <= 0 || maxHeight <= 0) return;
  TData& data = *FData;
  data.limitWidth = std::min(data.limitWidth, maxWidth);
  data.limitHeight = std::min(data.limitHeight, maxHeight);
  Collect(data);
  if (data.error || data.failure || data.outOfMemory) return;
  if (Covers(data, data.limitWidth, data.limitHeight)) {
    data.bytes.reset();  // the kept decode is all that can be asked for now
    return;
  }
  // A decode on its way that covers less ends first; the next draw asks for the rest. The
  // bytes are gone only after a final decode whose result could not be kept: that the next
  // draw reports, and nothing is decoded again.
  if (!data.ticket && data.bytes) Submit(data, data.limitWidth, data.limitHeight);
}

TDecodeScheduler::TTicket* TJPEGImage::PendingDecode() const {
  return FData ? FData->ticket.get() : nullptr;
}

const DecodedPixels* TJPEGImage::DecodedImage(int maxWidth, int maxHeight) {
  if (!FData) return nullptr;
  TData& data = *FData;
  const int width = std::min(maxWidth, data.limitWidth);
  const int height = std::min(maxHeight, data.limitHeight);
  for (;;) {
    const TCollected collected = Collect(data);
    if (data.failure) std::rethrow_exception(std::exchange(data.failure, nullptr));
    if (data.error) throw EJPEG(*data.error);
    if (data.outOfMemory) throw EOutOfMemory();
    if (width <= 0 || height <= 0) return nullptr;
    if (Covers(data, width, height)) break;
    // Only while the program ends: the decoding has stopped for good.
    if (collected == TCollected::Withdrawn) return nullptr;
    if (!data.ticket) {
      // The bytes go only with a final decode: gone here only if its result could not be kept.
      if (!data.bytes) return nullptr;
      Submit(data, std::max(width, data.decodedWidth), std::max(height, data.decodedHeight));
    }
    data.scheduler->Wait(*data.ticket);
  }
  return data.image.pixels.empty() ? nullptr : &data.image;
}

bool TJPEGImage::Ready(int maxWidth, int maxHeight) {
  if (!FData) return true;
  TData& data = *FData;
  Collect(data);
  if (data.failure || data.error || data.outOfMemory) return true;
  const int width = std::min(maxWidth, data.limitWidth);
  const int height = std::min(maxHeight, data.limitHeight);
  if (width <= 0 || height <= 0 || Covers(data, width, height)) return true;
  if (!data.ticket) {
    if (!data.bytes) return true;  // the draw shows nothing
    Submit(data, std::max(width, data.decodedWidth), std::max(height, data.decodedHeight));
  }
  // With no worker to run it, the draw decodes it.
  return data.scheduler->Workers() == 0;
}

void TJPEGImage::WhenDecoded(std::function<void()> onDecoded) {
  if (FData) FData->onDecoded = std::move(onDecoded);
}

void TJPEGImage::Draw(TPaintPeer& surface, int x, int y, int maxWidth, int maxHeight) {
  const DecodedPixels* image = DecodedImage(maxWidth, maxHeight);
  if (image == nullptr) return;
  const int width = std::min(maxWidth, image->width);
  const int height = std::min(maxHeight, image->height);
  if (width <= 0 || height <= 0) return;
  // Only read: the surface copies from the pixels, rows of 0xFFRRGGBB words end to end.
  const TPixels pixels{reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(image->pixels.data())),
                       image->width, image->height, image->width * 4, pf32bit};
  surface.DrawPixels({x, y, x + width, y + height}, pixels, {0, 0, width, height});
}

void DecodeAhead(const std::vector<TGraphic*>& order, int maxWidth, int maxHeight) {
  // Decoding ahead only saves the draws time: what it cannot do for want of memory now, the
  // draw does, and reports if it fails then.
  try {
    // Once every frame is decoded there is no ticket, and nothing to allocate at each step.
    std::vector<const TDecodeScheduler::TTicket*> tickets;
    for (TGraphic* graphic : order) {
      auto* jpeg = dynamic_cast<TJPEGImage*>(graphic);
      if (jpeg == nullptr) continue;
      jpeg->DecodeAhead(maxWidth, maxHeight);
      if (const auto* ticket = jpeg->PendingDecode()) tickets.push_back(ticket);
    }
    TDecodeScheduler::Default().Prioritize(tickets);
  } catch (const std::bad_alloc&) {
  }
}

bool ReadyToDraw(TGraphic* graphic, int maxWidth, int maxHeight) {
  auto* jpeg = dynamic_cast<TJPEGImage*>(graphic);
  return jpeg == nullptr || jpeg->Ready(maxWidth, maxHeight);
}

void WhenDecoded(TGraphic* graphic, std::function<void()> onDecoded) {
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic)) jpeg->WhenDecoded(std::move(onDecoded));
}

}  // namespace platform
