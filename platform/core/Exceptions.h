// The layer's errors: exceptions carrying the message text that the error box shows.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& fileName)
      : Exception("Impossible d'ouvrir le fichier " + fileName) {}
};

// A file larger than any picture of its kind can be, refused before it is read. limit is the
// largest size allowed, as the user reads it ("256 Mo").
class EFileTooLarge : public Exception {
 public:
  EFileTooLarge(const std::string& fileName, const std::string& limit)
      : Exception("Le fichier " + fileName + " est trop volumineux (plus de " + limit + ")") {}
};

// A picture whose kind is unknown or whose data is not a picture of that kind.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// The program ran out of memory: std::bad_alloc as the user reads it.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Mémoire insuffisante") {}
};

// The JPEG decoder's fatal errors, carrying the decoder's message number.
class EJPEG : public Exception {
 public:
  explicit EJPEG(int messageCode)
      : Exception("Erreur JPEG #" + std::to_string(messageCode)), FCode(messageCode) {}
  int Code() const { return FCode; }

 private:
  int FCode;
};

}  // namespace platform
