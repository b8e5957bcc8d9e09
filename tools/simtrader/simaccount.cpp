// Adds a paper account to the broker stand-in's accounts file, creating it readable by its owner only; the password
// is stored as an Argon2id hash. simaccount FILE ACCOUNT PASSWORD FUNDS [NAME]
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 5 || sodium_init() < 0) {
        fprintf(stderr, "usage: simaccount FILE ACCOUNT PASSWORD FUNDS [NAME]\n");
        return 2;
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, argv[3], strlen(argv[3]), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return 1;
    umask(077);
    FILE* f = fopen(argv[1], "a");
    if (!f) return 1;
    chmod(argv[1], 0600);
    fprintf(f, "%s\t%s\t%s\t%s\n", argv[2], hash, argv[4], argc > 5 ? argv[5] : argv[2]);
    return fclose(f) == 0 ? 0 : 1;
}
