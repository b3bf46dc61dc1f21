#pragma once
// A vdir folder: one item per file (".ics" or ".vcf"), as vdirsyncer, khal and khard keep them.
// Items are known by the UID inside each file, never by the file's name; a file is replaced
// atomically (a temporary file beside it, flushed to disk, then renamed over it) so that a peer
// reading the folder at any moment sees the old item or the new one, whole.
#include <cstdint>
#include <string>
#include <vector>

namespace quilto::exchange {

// A file of the folder as the directory lists it: enough to tell that it has not changed since
// it was last read without reading it.
struct VdirEntry {
  std::string name;  // file name inside the folder
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  friend bool operator==(const VdirEntry&, const VdirEntry&) = default;
};

// A short text that changes whenever one of `files` (in any order) does: their names, sizes
// and times, hashed.
std::string ListingFingerprint(const std::vector<VdirEntry>& files);

class Vdir {
 public:
  Vdir(std::string folder, std::string extension);  // extension ".ics" or ".vcf"

  const std::string& Folder() const { return folder_; }
  bool Exists() const;
  // Makes the folder (and its parents) when missing. Throws ExchangeError when it cannot.
  void Create() const;
  // Every item file, sorted by name unless `sorted` is false; dot files (temporaries, peers'
  // own) are left out.
  std::vector<VdirEntry> List(bool sorted = true) const;
  // The whole file. Throws ExchangeError when it cannot be read.
  std::string Read(const std::string& name) const;
  // Writes `bytes` as `name` atomically; returns the entry the folder now lists for it.
  VdirEntry Write(const std::string& name, const std::string& bytes) const;
  // Makes the renames and removals so far last through a power cut (one flush of the folder
  // for all of them; each file's bytes are flushed before it is renamed).
  void Flush() const;
  // Removes one item file; a file already gone is no error.
  void Remove(const std::string& name) const;
  // A file name for a new item with this UID: the UID itself when it is made of safe letters
  // and not too long, else a hash of it; never the name of a file already in `taken`.
  std::string NameFor(const std::string& uid, const std::vector<VdirEntry>& taken) const;

 private:
  std::string Path(const std::string& name) const;
  std::string folder_;
  std::string extension_;
};

}  // namespace quilto::exchange
