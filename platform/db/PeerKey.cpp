// HMAC proofs and nonces through OpenSSL's libcrypto.
#include "platform/db/PeerKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "platform/rtl/Exceptions.h"

namespace xkv {

// Makes the nonces and keyed proofs with which the two peers of a connection show that they hold
// the same key. Both proofs come from one helper and differ only in the role text; PeerBytes
// unpacks what arrives and SameProof compares it with the proof computed locally.
std::string NewNonce() {
  std::string nonce(kNonceBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
    throw EOleSysError("The system's random source failed");
  return nonce;
}

namespace {

std::string Proof(const char* role, const AnsiString& key, const std::string& serverNonce,
                  const std::string& clientNonce, const AnsiString& serverName) {
  // The '\0' is added as a char, so a real zero byte ends the role. With two 32-byte nonces and a
  // 4-character name the message is 6 + 1 + 32 + 32 + 4 = 75 bytes.
  std::string message = std::string(role) + '\0' + serverNonce + clientNonce + serverName;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
            message.size(), digest, &length))
    throw EOleSysError("Cannot compute the key proof");
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

std::string ClientProof(const AnsiString& key, const std::string& serverNonce, const std::string& clientNonce,
                        const AnsiString& serverName) {
  return Proof("client", key, serverNonce, clientNonce, serverName);
}

std::string ServerProof(const AnsiString& key, const std::string& serverNonce, const std::string& clientNonce,
                        const AnsiString& serverName) {
  return Proof("server", key, serverNonce, clientNonce, serverName);
}

std::string PeerBytes(const Variant& value) {
  bool isBytes = value.IsArray() && value.DimCount() == 1 && (value.VarType() & varTypeMask) == varByte;
  return isBytes ? VarByteArrayBytes(value) : std::string();
}

// Sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both; the '' of
// PeerBytes thus differs from a computed proof.
bool SameProof(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace xkv
