#pragma once
// Set-up and tear-down of the process's one SIP user agent.

namespace lumoro {

// 0: set up (or already set up / in progress); 1: failed.
int setupuac(int accountId, const char* user, const char* password, const char* domain, const char* proxyHost,
             int useProxy, const char* authId, const char* transport, const char* proxyPort, const char* instanceId);
// 0: torn down; 1: nothing done (not set up, in progress, or a call is live).
int teardownuac();
int is_uac_setup();

void setStunSvr(int count, const char* first, const char* second);
void setDefaultStun();
void setTurnSvr(int ignored, const char* server, const char* realm, const char* user, const char* password,
                const char* nonce, int connType);
// Creates the device configuration (default devices, camera chosen at set-up) once.
void devConfigDefault();
// Stores the installation's default TURN account (a setting) with type UDP.
void setDefaultTurn();
int setuaversion(const char* text);
int isNatP2PReady(int natType, int ignored);
int set_aud_support_p2p(int enabled);
int enable_ice(int flag);

// Address the signalling transports bind to (loopback unless changed).
void set_sip_bind_address(const char* address);
// The CA bundle a TLS proxy's certificate must chain to, for the next
// set-up; null or empty: the system's trust store.
void set_sip_tls_ca_file(const char* path);
// The signalling port and the first RTP port chosen by the last set-up.
int get_sip_listening_port();
int get_rtp_start_port();
// The NAT type the agent goes by: 8 (port restricted) until a detection reports one.
int get_nat_type();
// Chooses the odd signalling port from `base` + an even number below 400.
int choose_odd_port(int base);
// Chooses the even first RTP port 20000 + 2 * (a number below 5000).
int choose_rtp_port();

}  // namespace lumoro
