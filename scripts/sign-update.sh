#!/usr/bin/env bash
# Signs a release folder for the self-update, or prints the public key a build must trust.
#
#   scripts/sign-update.sh new-key  <key.pem>              make a signing key (kept private, mode 0600)
#   scripts/sign-update.sh public   <key.pem>              the value for -DQUORVEL_UPDATE_PUBKEY=
#   scripts/sign-update.sh sign     <key.pem> <Quorvel.app> write <Quorvel.app>/_ChuKy
#
# The signature covers a manifest of the whole folder (the same text the program builds before it
# trusts an update): the line "quorvel-manifest 1", then one line per entry below the folder except
# "_ChuKy", fields separated by a tab, the lines sorted by their bytes:
#   d <path>   |   f <sha256> <x if the owner may execute, else -> <path>   |   l <path> <target>
# Sign last: any change to the folder afterwards makes the update refused.
set -euo pipefail
export LC_ALL=C

manifest() {
  local root=$1 p rel mode
  printf 'quorvel-manifest 1\n'
  (
    cd "$root"
    # The program lists names as UTF-8 that reads back the same: none that is not UTF-8, none that
    # begins with a byte-order mark.
    if ! find . -mindepth 1 -print0 | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 ||
      [ -n "$(find . -name $'\xef\xbb\xbf*' -print -quit)" ]; then
      echo "a name is not UTF-8, or begins with a byte-order mark" >&2
      exit 1
    fi
    find . -mindepth 1 ! -path ./_ChuKy -print0 | while IFS= read -r -d '' p; do
      rel=${p#./}
      case $rel in *$'\t'* | *$'\n'*) echo "a name holds a tab or a line feed: $rel" >&2; exit 1 ;; esac
      if [ -L "$p" ]; then
        printf 'l\t%s\t%s\n' "$rel" "$(readlink "$p")"
      elif [ -d "$p" ]; then
        printf 'd\t%s\n' "$rel"
      elif [ -f "$p" ]; then
        mode=$(stat -c %a "$p")
        mode=${mode: -3:1}
        printf 'f\t%s\t%s\t%s\n' "$(sha256sum <"$p" | cut -d' ' -f1)" "$([ $((mode & 1)) -eq 1 ] && echo x || echo -)" "$rel"
      else
        echo "not a file, folder or link: $rel" >&2
        exit 1
      fi
    done | sort
  )
}

case "${1:-}" in
  new-key)
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    ;;
  public)
    openssl pkey -in "$2" -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n'
    echo
    ;;
  sign)
    key=$2
    bundle=${3%/}
    tmp=$(mktemp)
    trap 'rm -f "$tmp"' EXIT
    manifest "$bundle" >"$tmp"
    openssl pkeyutl -sign -inkey "$key" -rawin -in "$tmp" -out "$bundle/_ChuKy"
    ;;
  *)
    sed -n '2,7p' "$0" >&2
    exit 2
    ;;
esac
