#pragma once
// An application folder is signed when it holds, at its top, the file "_ChuKy": the 64-byte
// Ed25519 signature over the folder's manifest (see `manifest`). The key that may sign updates is
// fixed when the program is built.
#include "platform/CodeSignature.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Ed25519CodeSignature final : public CodeSignature {
public:
    // `publicKey`: the raw 32-byte Ed25519 public key; anything else trusts no folder at all.
    explicit Ed25519CodeSignature(QByteArray publicKey);

    bool verify(const QString& bundle) const override;

    // The longest list signed: the whole text is held to check it, and a bundle lists a few
    // hundred kilobytes.
    static constexpr qsizetype maxManifest = qsizetype(16) << 20;

    // The name of the signature file at the folder's top.
    static constexpr const char* signatureFile = "_ChuKy";

    // What is signed: the line "quorvel-manifest 1", then one line per entry below the folder
    // (the signature file excepted), fields separated by a tab, the lines sorted by their bytes
    // (scripts/sign-update.sh builds the same text to sign a release):
    //   d <path>                       a folder
    //   f <sha256 hex> <x or -> <path>  a file, with whether its owner may execute it
    //   l <path> <target>              a link, whose target must stay inside the folder
    // Paths are relative, "/"-separated, UTF-8, read from the disk by their bytes. None, with the
    // reason in `why`, when the folder holds anything else (a device, a pipe, a link that is
    // absolute or leads out of the folder, followed through the folder's other links, a name with
    // a tab or a line feed, a name that is not UTF-8 or does not come back from it byte for byte,
    // a path no unpacking makes), when the list would pass `maxBytes`, or when the folder cannot
    // be read.
    static std::optional<QByteArray> manifest(const QString& bundle, QString* why = nullptr,
                                              qsizetype maxBytes = maxManifest);


private:
    QByteArray key_;
};
