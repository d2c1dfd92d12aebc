/*
 * Hashes and checks users' passwords with libsodium's Argon2 functions, case-folding the text
 * first so that letter case never matters; clear text stored by older users tables is still
 * accepted.
 */
#include "core/auth/PasswordHash.h"

#include "core/Error.h"

#include <sodium.h>

namespace kesto {
namespace {

void ensureSodium()
{
    // sodium_init runs once per process, on first use, and every later call sees the same result.
    static const int rc = sodium_init();
    if (rc < 0)
        throw Error(QStringLiteral("密码库初始化失败"));
}

QByteArray folded(const QString& text)
{
    return text.toCaseFolded().toUtf8();
}

} // namespace

QByteArray foldedPassword(const QString& password)
{
    return folded(password);
}

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = folded(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), size_t(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(QStringLiteral("内存不足，不能保存密码"));
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verifyPassword(const QString& stored, const QString& typed)
{
    if (!isPasswordHash(stored))
        return !stored.isEmpty() && folded(stored) == folded(typed);
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // A stored text as long as the buffer crypto_pwhash_str fills, or longer, is refused before
    // the library reads it.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = folded(typed);
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), size_t(pw.size())) == 0;
}

} // namespace kesto
