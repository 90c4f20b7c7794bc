#include "storage/database.h"
#include "storage/database_statement.h"

// The user name and password a feed behind a login was added with, kept beside its subscription
// so that every later refresh and episode download can log in again. The table and the trigger
// that drops a subscription's credentials with it are created with the other tables.
namespace kestrel {

using database::Statement;

bool SetSubscriptionCredentials(int subscription_id, const std::string& user, const std::string& password) {
  if (user.empty() && password.empty()) {
    Statement statement("DELETE FROM podcast_credentials WHERE subscription_id = ?;");
    return statement.Bind(1, subscription_id).Run();
  }
  Statement statement(
      "INSERT INTO podcast_credentials (subscription_id, user_name, password) VALUES (?, ?, ?) "
      "ON CONFLICT(subscription_id) DO UPDATE SET user_name = excluded.user_name, password = excluded.password;");
  return statement.Bind(1, subscription_id).Bind(2, user).Bind(3, password).Run();
}

SubscriptionCredentials GetSubscriptionCredentials(int subscription_id) {
  Statement statement("SELECT user_name, password FROM podcast_credentials WHERE subscription_id = ?;");
  SubscriptionCredentials credentials;
  if (statement.Bind(1, subscription_id).Step() == SQLITE_ROW) {
    credentials.user = statement.Text(0);
    credentials.password = statement.Text(1);
  }
  return credentials;
}

}  // namespace kestrel
