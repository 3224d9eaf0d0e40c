#!/usr/bin/env bash
# Makes certificates for one run of the reference service over HTTPS on loopback, into the folder given:
#   ca.pem                         a certificate authority made for this run (trust it to trust the service)
#   server.pem, server.key         the service's certificate from that authority, for 127.0.0.1 and localhost
#   untrusted.pem, untrusted.key   a certificate for the same names that signs itself (nobody trusts it)
# The authority's key is deleted once the service's certificate is signed. Valid for two days.
set -euo pipefail
dir="${1:?usage: make-test-certificates.sh <folder>}"
mkdir -p "$dir"
cd "$dir"
names="subjectAltName=IP:127.0.0.1,DNS:localhost"
server_extensions=(-addext "$names" -addext "extendedKeyUsage=serverAuth" -addext "basicConstraints=critical,CA:FALSE"
                   -addext "keyUsage=critical,digitalSignature,keyEncipherment")
quiet() { # runs openssl without its progress dots; shows its messages when it fails
  local log; log=$("$@" 2>&1) || { echo "make-test-certificates: $1 $2 failed: $log" >&2; return 1; }
}

quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout ca.key -out ca.pem \
  -subj "/O=TUVEK JAMB AI tests/CN=Certificate authority of one run" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -new -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1"
printf '%s\n' "${server_extensions[@]}" | grep -v '^-addext$' >server.ext
quiet openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial "0x$(openssl rand -hex 8)" -days 2 \
  -extfile server.ext -out server.pem
rm -f ca.key server.csr server.ext

quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout untrusted.key -out untrusted.pem \
  -subj "/CN=127.0.0.1" "${server_extensions[@]}"
