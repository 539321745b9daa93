#!/usr/bin/env bash
# Signs a release folder for the self-update, or prints the public key a build must trust.
#
#   scripts/sign-update.sh new-key  <key.pem>              make a signing key (kept private, mode 0600)
#   scripts/sign-update.sh public   <key.pem>              the value for -DQUORVEL_UPDATE_PUBKEY=
#   scripts/sign-update.sh sign     <key.pem> <Quorvel.app> write <Quorvel.app>/_ChuKy
#
# The signature covers the manifest the program builds before it trusts an update (see
# platform/linux/Ed25519CodeSignature.h), printed by the program's own code, the tool
# quorvel-danhsach: a bundle the program would refuse (a link leading out, a name it cannot list,
# a path no unpacking makes) is refused here with the program's reason. The tool is taken from
# $QUORVEL_DANHSACH, or built in build/ first.
# Sign last: any change to the folder afterwards makes the update refused.
set -euo pipefail
export LC_ALL=C

manifest() {
  local tool=${QUORVEL_DANHSACH:-}
  if [ -z "$tool" ]; then
    local root
    root=$(cd "$(dirname "$0")/.." && pwd)
    cmake --build "$root/build" --target quorvel-danhsach >&2
    tool=$root/build/quorvel-danhsach
  fi
  "$tool" "$1"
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
