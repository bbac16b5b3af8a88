// The Boost.Math policy of the statistical functions: a domain error, pole, overflow or failed
// iteration comes back as a not-a-number or infinite value, never as an exception; PushNum
// turns it into #NUM! in the cell.
#pragma once

#include <boost/math/policies/policy.hpp>

namespace xls {

namespace bmp = boost::math::policies;

using TXLSStatPolicy =
    bmp::policy<bmp::domain_error<bmp::ignore_error>, bmp::pole_error<bmp::ignore_error>,
                bmp::overflow_error<bmp::ignore_error>, bmp::evaluation_error<bmp::ignore_error>,
                bmp::rounding_error<bmp::ignore_error>>;

} // namespace xls
