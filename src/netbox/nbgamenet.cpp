/*
 * Owns the link server and one client object per member, keeps a single instance behind create,
 * and sends packets stamped with the current server id to connected members only. Application info
 * for other cabinets is refreshed from the app system and backup data under its own mutex, so
 * makeAppInfo can copy it while refreshAppInfo replaces it.
 */
#include "netbox/nbgamenet.h"

#include <cstdio>

#include "base/backup_data.h"
#include "kernel/app_system.h"

clNBGameNet::clNBGameNet(const stNBConfig& config, clNBPacketSink* receiver, clClock& clock)
    : m_config(config), m_receiver(receiver), m_server(*this, config, clock)
{
    for (int m = 0; m < MEMBER; ++m) {
        m_clients[m] = std::make_unique<clNBGameNetClient>(m, receiver);
    }
}

clNBGameNet::~clNBGameNet()
{
    m_server.stop();
    // Only clears the singleton when it points at this object, so deleting another instance leaves
    // create's instance in place.
    if (sm_instance == this) {
        sm_instance = nullptr;
    }
}

clNBGameNet* clNBGameNet::create(const stNBConfig& config, clNBPacketSink* receiver)
{
    // A later call returns the existing instance and ignores its config and receiver.
    if (sm_instance == nullptr) {
        sm_instance = new clNBGameNet(config, receiver);
    }
    return sm_instance;
}

bool clNBGameNet::run()
{
    refreshAppInfo();
    m_server.run();
    return m_server.addReceiveSockets();
}

std::vector<char> clNBGameNet::write_(clNBGPHeader& packet)
{
    packet.setServerId(getServerId());
    return packet.toBytes();
}

bool clNBGameNet::queue_(int member, const std::vector<char>& bytes)
{
    // An empty serialization or a disconnected member fails without touching the server queue.
    return !bytes.empty() && isConnect(member) &&
           m_server.queue(member, bytes.data(), static_cast<int>(bytes.size()));
}

bool clNBGameNet::send(int member, clNBGPHeader& packet)
{
    if (member < 0 || member >= MEMBER || !isConnect(member)) {
        return false;
    }
    return queue_(member, write_(packet));
}

bool clNBGameNet::sendServer(clNBGPHeader& packet)
{
    const int server = getServerId();
    return server >= 0 && server < MEMBER && send(server, packet);
}

int clNBGameNet::sendAllways(clNBGPHeader& packet)
{
    // Passing -1 excludes no member, so every connected member gets the packet; the return is how
    // many queues accepted it.
    return sendOther(-1, packet);
}

int clNBGameNet::sendOther(int member, clNBGPHeader& packet)
{
    // Serialized once, the same bytes go to every member other than the one named.
    const std::vector<char> bytes = write_(packet);
    int sent = 0;
    for (int m = 0; m < MEMBER; ++m) {
        if (m != member && queue_(m, bytes)) {
            ++sent;
        }
    }
    return sent;
}

bool clNBGameNet::isConnect(int member)
{
    return member >= 0 && member < MEMBER && m_clients[member]->isConnect();
}

bool clNBGameNet::isEntryEnable(int member)
{
    return member >= 0 && member < MEMBER && m_clients[member]->isEntryEnable();
}

void clNBGameNet::setEntryEnable(int member, bool flag)
{
    if (member >= 0 && member < MEMBER) {
        m_clients[member]->setEntryEnable(flag);
    }
}

int clNBGameNet::getGroupId(int member)
{
    return member >= 0 && member < MEMBER ? m_clients[member]->getGroupId() : -1;
}

// These index the client array directly, so member must already be in range.
void clNBGameNet::connect(int member) { m_clients[member]->connect(); }
void clNBGameNet::inconnect(int member) { m_clients[member]->inconnect(); }
void clNBGameNet::disconnect(int member) { m_clients[member]->disconnect(); }

bool clNBGameNet::takeAppInfoRequest(int member)
{
    return m_receiver != nullptr && m_receiver->takeAppInfoRequest(member);
}

void clNBGameNet::moveServerFrom(int member)
{
    // The highest-numbered connected member other than the silent one becomes server; e.g. if 3
    // goes silent while 1 and 2 are connected, 2 takes over. With none connected the server id
    // stays as it was.
    for (int m = MEMBER - 1; m >= 0; --m) {
        if (m != member && isConnect(m)) {
            setServerId(m);
            // Each cabinet's log names the server it follows, whenever that changes.
            std::fprintf(stderr, "link: the server, cabinet %d, went silent; the server is now cabinet %d\n", member,
                         m);
            return;
        }
    }
}

void clNBGameNet::refreshAppInfo()
{
    stAppInfo a;
    if (clAppSystem::isLive()) {
        a.m_region = clAppSystem::getInstance().getRegionCode();
        a.m_version = static_cast<int>(clAppSystem::getInstance().getVersion());
    }
    if (clBackupPort::get() != nullptr) {
        const stGameIo& settings = clBackupPort::get()->getData().m_game_io;
        a.m_color = settings.m_cabinet_color;
        a.m_difficulty = settings.m_difficulty;
        a.m_winner_continue = settings.m_winner_continue;
    }
    // Values are read before locking and the whole struct is swapped in at once, so makeAppInfo
    // never copies half an update.
    std::lock_guard<std::mutex> lock(m_app_info_mutex);
    m_app_info = a;
}

void clNBGameNet::makeAppInfo(clNBGPGNAppInfo& info) const
{
    stAppInfo a;
    {
        std::lock_guard<std::mutex> lock(m_app_info_mutex);
        a = m_app_info;
    }
    // The machine total comes from the config, not the stored info, and the flow is always
    // GNF_WAKEUP.
    info.setInfo(a.m_region, a.m_version, m_config.m_total_machine, getServerId(), a.m_color, a.m_difficulty,
                 a.m_winner_continue, GNF_WAKEUP);
}
