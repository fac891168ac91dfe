#pragma once
// Secondary SIP accounts, registration reports, NAT type and keep-alive.

namespace lumoro {

inline constexpr int kSecondaryAccountCount = 5;
// Account ids reported for secondary accounts: this base plus the record index (0..4).
inline constexpr int kSecondaryAccountIdBase = 100;

int clear_snd_acc_info();
int set_second_acc_info(int index, const char* user, const char* password, const char* domain, const char* proxyHost,
                        int useProxy, const char* authId, const char* transport, const char* port,
                        const char* instanceId, int disabled);
int add_secondary_acc();
void keepAliveFunction(int ignored);
void startKeepAliveFuncThread();
void stopKeepAliveFuncThread();
void forceRenewRegister();

// What the table holds, for the operations and tests that read it.
struct SecondaryAccountView {
    int inUse = 0, added = 0, disabled = 0, index = 0, useProxy = 0;
    int stackAccountId = -1;
    int sipPort = 0;
    const char* user = "";
    const char* password = "";
    const char* domain = "";
    const char* proxyUri = "";
};
SecondaryAccountView get_second_acc_info(int recordIndex);
int get_snd_account_count();

}  // namespace lumoro
