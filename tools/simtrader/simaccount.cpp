// Adds a paper account to the broker stand-in's accounts file, creating it readable by its owner only; the password
// is read from standard input (never a command line) and stored as an Argon2id hash.
// simaccount FILE ACCOUNT FUNDS [NAME] < password
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4 || sodium_init() < 0) {
        fprintf(stderr, "usage: simaccount FILE ACCOUNT FUNDS [NAME] < password\n");
        return 2;
    }
    char password[256] = {};
    if (!fgets(password, sizeof password, stdin)) return 2;
    password[strcspn(password, "\r\n")] = 0;
    char hash[crypto_pwhash_STRBYTES];
    const int hashed = crypto_pwhash_str(hash, password, strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                         crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(password, sizeof password);
    if (hashed != 0) return 1;
    umask(077);
    FILE* f = fopen(argv[1], "a");
    if (!f) return 1;
    chmod(argv[1], 0600);
    fprintf(f, "%s\t%s\t%s\t%s\n", argv[2], hash, argv[3], argc > 4 ? argv[4] : argv[2]);
    return fclose(f) == 0 ? 0 : 1;
}
