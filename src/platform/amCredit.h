/*
 * Declares the credit module's stored records and its calls. The static asserts pin each record's
 * size, so a field added or widened must be balanced against a reserved byte array or the build
 * stops. At init the calls take those records. Each update then takes a node's slot readings and a
 * switch word. Other calls hand back player status, queued sounds and events, and credit text, and
 * fill caller buffers with the data and bookkeeping records.
 */
#pragma once

#include "platform/am_type.h"

// Credits: coin-counter readings and service presses turned into the credits
// of up to four players, the coin bookkeeping, the credit text, and queued
// credit sounds and coin-counter events.

typedef Uint8 AM_CREDIT_CHUTETYPE;
typedef Uint8 AM_CREDIT_SERVICETYPE;
typedef Uint8 AM_CREDIT_PRESET;
typedef Uint8 AM_CREDIT_OPERATION;
typedef Int AM_CREDIT_NODE;
typedef Uint32 AM_CREDIT_EVENT_COMMAND;

// Chute, service and operation values share 0 and 1; only the typedef of the field holding them
// tells them apart.
enum {
    AM_CREDIT_CHUTETYPE_COMMON = 0,
    AM_CREDIT_CHUTETYPE_INDIVIDUAL = 1,
    AM_CREDIT_SERVICETYPE_COMMON = 0,
    AM_CREDIT_SERVICETYPE_INDIVIDUAL = 1,
    AM_CREDIT_OPERATION_COIN = 0,
    AM_CREDIT_OPERATION_FREEPLAY = 1,
};

enum {
    AM_CREDIT_EVENT_COMMAND_COIN_DECREMENT = 1,
    AM_CREDIT_EVENT_COMMAND_COIN_METER = 2,
};

enum {
    AM_CREDIT_SOUND_NONE = 0,
    AM_CREDIT_SOUND_COIN = 1,
    AM_CREDIT_SOUND_CREDIT = 2,
};

// Twelve bytes of settings, the eight Cost bytes and twelve reserved bytes make up the asserted
// 32.
struct AM_CREDIT_CONFIG {
    Uint8 MaxCredit;
    Uint8 MaxService;
    Uint8 Players;
    AM_CREDIT_CHUTETYPE ChuteType;
    AM_CREDIT_SERVICETYPE ServiceType;
    Uint8 Rsv05;
    AM_CREDIT_PRESET Preset;
    AM_CREDIT_OPERATION Operation;
    Uint8 CoinRate[2];
    Uint8 BonusAdder;
    Uint8 CreditRate;
    Uint8 Cost[8];
    Uint8 Rsv14[12];
};

// Every field is a byte, so there is no padding: five bytes per player and twenty for all four.
struct AM_CREDIT_PLAYER {
    Uint8 Credit;
    Uint8 Remain;
    Uint8 Base;
    Uint8 CoinsInRow;
    Uint8 ServicesInRow;
};

struct AM_CREDIT_DATA {
    AM_CREDIT_PLAYER Player[4];
};

// Eight 32-bit counters plus 32 reserved bytes give the asserted 64.
struct AM_CREDIT_BOOKKEEPING {
    Uint32 CoinChute[4];
    Uint32 TotalCoin;
    Uint32 CoinCredit;
    Uint32 ServiceCredit;
    Uint32 TotalCredit;
    Uint8 Rsv20[32];
};

struct AM_CREDIT_EVENT {
    AM_CREDIT_EVENT_COMMAND Command;
    Uint32 Data[3];
};

static_assert(sizeof(AM_CREDIT_CONFIG) == 32, "stored record layout");
static_assert(sizeof(AM_CREDIT_PLAYER) == 5, "stored record layout");
static_assert(sizeof(AM_CREDIT_DATA) == 20, "stored record layout");
static_assert(sizeof(AM_CREDIT_BOOKKEEPING) == 64, "stored record layout");

void amCreditInit(const AM_CREDIT_CONFIG* config, const AM_CREDIT_DATA* data,
                  const AM_CREDIT_BOOKKEEPING* bookkeeping);
void amCreditExit();
void amCreditSetDistribution(Uint8 code1, Uint8 code2);
Bool amCreditIsModified(int which);
int amCreditUpdate(AM_CREDIT_NODE node, int slot_count, const Uint16* slot_values, Uint32 switches);
int amCreditGetStatus(int player, int cost_type);
int amCreditIsEnough(int player, int cost_type);
int amCreditGetSound();
const AM_CREDIT_EVENT* amCreditGetEvent();
const char* amCreditGetCreditString(int player);
int amCreditLoadData(AM_CREDIT_DATA* out);
int amCreditLoadBookkeeping(AM_CREDIT_BOOKKEEPING* out);

extern int amCreditDebugLevel;
