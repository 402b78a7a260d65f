#pragma once
// Which peers may say who the client is. Behind a load balancer every request comes from the
// balancer's address, so the rate limits would put every player in one bucket; a balancer we
// trust appends the address it saw to X-Forwarded-For, and that is the client. Anyone else can
// write that header too, so it counts only when it reaches us through trusted hops.
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tf::server {

class TrustedProxies {
public:
    // Each entry a CIDR block ("10.0.0.0/8", "fd00::/8") or one address; throws
    // std::invalid_argument naming the entry it cannot read.
    explicit TrustedProxies(const std::vector<std::string>& blocks = {});
    bool empty() const { return v4_.empty() && v6_.empty(); }
    bool trusts(const boost::asio::ip::address& a) const;
    // The client of a request from `peer` that carried these X-Forwarded-For values (in the order
    // they came): walking from the peer leftwards over trusted hops, the first address that is not
    // one. A hop that wrote something unreadable is where the walk stops: the last trusted hop
    // stands in for the client then. Without trusted proxies, the peer.
    std::string clientAddress(const boost::asio::ip::address& peer,
                              const std::vector<std::string_view>& forwardedFor) const;

private:
    std::vector<boost::asio::ip::network_v4> v4_;
    std::vector<boost::asio::ip::network_v6> v6_;
};

// An IPv4 client seen through an IPv6 socket is the IPv4 client.
boost::asio::ip::address unmapped(const boost::asio::ip::address& a);

}  // namespace tf::server
